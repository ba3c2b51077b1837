/*
 * Builds one row per error kind from the rows of error_codes.def, in the order they are listed,
 * and finds a kind's row by using its number as the index. That lookup is right only while the
 * rows are numbered from 0 in table order, which the test checks. Construction, the name, the
 * display text and the debug text all read the same row.
 */
#include "common/error/error_code.h"

#include <iterator>
#include <ostream>

#include "common/text/debug_escape.h"

namespace velmoran {
namespace {

struct KindTexts {
  std::string_view name;
  bool has_message;
  std::string_view before;  // the fixed text before the message
  std::string_view after;   // the fixed text after it
};

constexpr KindTexts kKindTexts[] = {
#define VELMORAN_ERROR_CODE(number, name, has_message, before, after) \
  {#name, has_message, before, after},
#include "common/error/error_codes.def"
#undef VELMORAN_ERROR_CODE
};
// Keeps the array and the enum's stated count the same size, so that no kind's index can fall past
// the end.
static_assert(std::size(kKindTexts) == kErrorKindCount);

const KindTexts& texts_of(ErrorKind kind) { return kKindTexts[static_cast<std::size_t>(kind)]; }

}  // namespace

// A kind without a message keeps an empty string, so two such codes compare equal whatever text
// was passed.
ErrorCode::ErrorCode(ErrorKind kind, std::string message)
    : kind_(kind), message_(error_kind_has_message(kind) ? std::move(message) : std::string()) {}

std::string_view error_kind_name(ErrorKind kind) { return texts_of(kind).name; }

bool error_kind_has_message(ErrorKind kind) { return texts_of(kind).has_message; }

// Appends to what the sink already holds and never clears it.
void error_code_display(const ErrorCode& code, std::string& sink) {
  const KindTexts& texts = texts_of(code.kind());
  sink.append(texts.before);
  if (texts.has_message) sink.append(code.message());
  sink.append(texts.after);
}

std::string error_code_to_string(const ErrorCode& code) {
  std::string text;
  error_code_display(code, text);
  return text;
}

// For a kind with a message the text is Name("escaped message").
void error_code_debug(const ErrorCode& code, std::string& sink) {
  const KindTexts& texts = texts_of(code.kind());
  sink.append(texts.name);
  if (!texts.has_message) return;
  sink.push_back('(');
  append_debug_quoted(sink, code.message());
  sink.push_back(')');
}

std::string error_code_debug(const ErrorCode& code) {
  std::string text;
  error_code_debug(code, text);
  return text;
}

std::ostream& operator<<(std::ostream& out, const ErrorCode& code) {
  return out << error_code_debug(code);
}

}  // namespace velmoran
