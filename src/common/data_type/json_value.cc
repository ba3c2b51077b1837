#include "common/data_type/json_value.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/codec/json_scalar.h"
#include "common/codec/msgpack_text.h"
#include "common/data_type/json_compact_text.h"
#include "common/text/float_text.h"
#include "common/text/row_text_bound.h"

namespace velmoran {
namespace {

// The escape of a byte that JSON strings do not hold as it is.
void append_json_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out.append("\\\"");
      return;
    case '\\':
      out.append("\\\\");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\r':
      out.append("\\r");
      return;
    case '\t':
      out.append("\\t");
      return;
    case '\b':
      out.append("\\b");
      return;
    case '\f':
      out.append("\\f");
      return;
    default:
      break;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  const char unit[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
  out.append(unit, sizeof unit);
}

void append_escaped(std::string& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + plain, i - plain);
    append_json_escape(out, c);
    plain = i + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
}

// The longest escape, "\u001f", written for one byte.
constexpr std::size_t kLongestEscape = 6;

}  // namespace

// A byte is written while the text holds at most `stop` bytes before it. The bytes are written
// in pieces that cannot pass the stop before their last byte, nor write more than
// kTextBetweenLooks, with a look at the text's room before each: near the stop the pieces
// shrink to one byte, so that the text is the one a look before every byte gives.
void append_json_string(std::string& out, std::string_view text, std::size_t stop) {
  out.push_back('"');
  while (!text.empty()) {
    grow_long_text_at_a_look(out);
    if (out.size() > stop) break;
    const std::size_t piece = std::min({text.size(), (stop - out.size()) / kLongestEscape + 1,
                                        kTextBetweenLooks / kLongestEscape});
    append_escaped(out, text.substr(0, piece));
    text.remove_prefix(piece);
  }
  out.push_back('"');
}

void append_json_double(std::string& out, double value) {
  if (std::isfinite(value)) {
    append_float_json(out, value);
  } else {
    out.append("null");
  }
}

JsonResult<JsonValue> parse_json_text(std::string_view input, JsonForm form) {
  JsonValue value;
  TRY(append_json_compact_text(value.text, input, form));
  return value;
}

// The inner failure, with its own position in the string, becomes the text of the outer one,
// which points at the string's closing quote. The string is UTF-8 in either form: the byte
// form has checked it, and escapes decode to whole characters.
JsonResult<JsonValue> parse_json_value(JsonReader& reader) {
  TRY_ASSIGN(const std::string_view text, read_json_str(reader));
  JsonResult<JsonValue> parsed = parse_json_text(text, JsonForm::Text);
  if (!parsed.ok()) return fail(reader.error_at_last(json_error_display(parsed.error())));
  return parsed;
}

// read_text gives only UTF-8.
MpResult<JsonValue> parse_json_value(MsgpackInput& input) {
  TRY_ASSIGN(const std::string_view text, read_text(input));
  JsonResult<JsonValue> parsed = parse_json_text(text, JsonForm::Text);
  if (!parsed.ok()) return fail(MessagePackError::invalid(json_error_display(parsed.error())));
  return std::move(parsed).value();
}

}  // namespace velmoran
