// The JSON scanner: the parser state that every JSON reader of one read shares, and the
// scanning beneath the readers (whitespace, literals, numbers, strings, skipping a whole
// value, the separators of arrays and objects), with the fixed failure texts of the JSON text
// itself and the position that each failure points at.
//
// A position is given as the count of bytes up to and including the byte it points at, so
// that line and column follow from the input alone: "at the next byte" is the byte not yet
// consumed (the last byte of the input at its end), "at the last byte" the one consumed last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/codec/json_error.h"

namespace velmoran {

// Text is known to be UTF-8 already; from bytes every decoded string must also be.
enum class JsonForm : std::uint8_t { Text, Bytes };

// A JSON number, classified by how it is written: an unsigned integer (no sign, fraction or
// exponent, at most 18446744073709551615), a signed integer (a minus sign, from -1 down to
// -9223372036854775808), or else a 64-bit float ("-0" and integers beyond both ranges too).
struct JsonNumberToken {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0;
};

// A scalar value as read: its kind; the decoded text of a string (see read_string) or the
// literal of a number as written, with the number classified.
struct JsonScalarToken {
  enum class Kind : std::uint8_t { Null, True, False, String, Number };
  Kind kind = Kind::Null;
  std::string_view text;
  JsonNumberToken number;
};

// "integer `5`", "integer `-1`", "floating point `1.0`" (the float in the JSON writer's form).
std::string json_number_found_text(const JsonNumberToken& number);

// Returned by the peeks at the end of the input.
inline constexpr int kJsonEnd = -1;

// Levels of arrays and objects a read may open: opening one that would leave none fails, so
// at most 127 are open at once.
inline constexpr std::uint8_t kJsonNestingBudget = 128;

class JsonReader {
 public:
  JsonReader(std::string_view input, JsonForm form) : input_(input), form_(form) {}
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  JsonForm form() const { return form_; }
  std::size_t index() const { return index_; }

  // Skips whitespace (space, tab, line feed, carriage return) and gives the next byte, or
  // kJsonEnd.
  int peek_token();
  // The next byte without skipping anything, or kJsonEnd.
  int peek() const {
    return index_ < input_.size() ? static_cast<unsigned char>(input_[index_]) : kJsonEnd;
  }
  void advance() { ++index_; }

  // ---- Failures.
  JsonError error_at_next(std::string text) const;
  JsonError error_at_last(std::string text) const;
  // Gives an error without a position the position of the last byte consumed.
  JsonError placed(JsonError&& error) const;

  // ---- Nesting: taken at an opening bracket not yet consumed, given back after its close.
  JsonResult<void> enter_level();
  void leave_level() { ++budget_; }

  // ---- Values. Each starts at the first byte of its value (after peek_token).
  // A literal ("null", "true", "false") letter by letter.
  JsonResult<void> read_literal(std::string_view literal);
  // A number, classified; beyond the range of a 64-bit float fails ("number out of range").
  JsonResult<JsonNumberToken> read_number();
  // A string, decoded, and from bytes checked for UTF-8. Without escapes the view points into
  // the input; with escapes into the scratch buffer, valid until the next string is read.
  JsonResult<std::string_view> read_string();
  // Whichever scalar begins with `first`, the byte peek_token gave; one that begins no value
  // fails ("expected value", or "EOF while parsing a value" at the end).
  JsonResult<JsonScalarToken> read_scalar(int first);
  // One whole value of any kind, checked for its syntax only: nothing is decoded, numbers
  // have no range, strings no UTF-8 check, and its brackets take nothing from the budget.
  JsonResult<void> skip_value();

  // The failure for the value at the position where something else, named by `expected`, is
  // due: the invalid type naming what was found (a scalar value is read to name it, and its
  // own failure comes first), "expected value" for a byte that begins no value, or "EOF while
  // parsing a value". Never a success.
  JsonError refuse_value(std::string_view expected);

  // ---- Separators, whitespace skipped before each.
  // Before an array element (`first` for the first): true when one follows, false at "]"
  // (not consumed).
  JsonResult<bool> next_element(bool first);
  // Before an object key: true at its opening quote, false at "}" (not consumed).
  JsonResult<bool> next_key(bool first);
  // The ":" after a key.
  JsonResult<void> expect_colon();
  // The closing checks: "]" or "}" consumed, or the failure of what stands there instead.
  JsonResult<void> close_array();
  JsonResult<void> close_object();

  // Whitespace alone may follow the outermost value ("trailing characters").
  JsonResult<void> expect_end();

 private:
  JsonError error_at(std::size_t count, std::string text) const;
  JsonResult<void> scan_number(bool& is_float);
  JsonResult<JsonNumberToken> classify_number(std::string_view literal, bool is_float) const;
  JsonResult<void> read_escape();
  JsonResult<void> skip_escape();
  JsonResult<char32_t> read_code_unit();
  JsonResult<void> read_unicode_escape();
  JsonResult<void> skip_string();
  JsonResult<void> skip_scalar(int first);
  JsonResult<bool> skip_after_value(bool first);

  std::string_view input_;
  std::size_t index_ = 0;
  // Decoded strings with escapes; the value skipper's stack of open brackets.
  std::string scratch_;
  std::uint8_t budget_ = kJsonNestingBudget;
  JsonForm form_;
};

}  // namespace velmoran
