/*
 * A cursor over one JSON text. index_ only moves forward; peek_token skips whitespace up to the
 * next token, and each read or skip consumes one token or value or fails with a JsonError placed
 * by counting line feeds. budget_ bounds the levels opened with enter_level. scratch_ serves both
 * as the buffer for the unescaped text that read_string returns and as the bracket stack of
 * skip_value, so a view from read_string changes with the next read_string or skip_value.
 */
#include "common/codec/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "common/codec/decode_texts.h"
#include "common/codec/msgpack_scalar.h"
#include "common/text/float_text.h"
#include "common/text/utf8.h"

namespace velmoran {

namespace {

constexpr std::string_view kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view kLoneSurrogate = "lone leading surrogate in hex escape";

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// -1 marks a byte that is no hex digit; read_code_unit keeps reading after it, so its error lands
// on the fourth digit.
int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_leading_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_trailing_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The byte that a short escape stands for, or 0 for a letter that begins no short escape.
char short_escape_byte(int letter) {
  // 0 can serve as the sentinel because no short escape stands for the NUL byte.
  switch (letter) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '/':
      return '/';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

}  // namespace

// Integers that fit 64 bits are shown as integers. Every other number, -0 included, is a Float and
// is shown in the form that append_float_json writes.
std::string json_number_found_text(const JsonNumberToken& number) {
  switch (number.kind) {
    case JsonNumberToken::Kind::Unsigned:
      return integer_found_text(number.unsigned_value);
    case JsonNumberToken::Kind::Signed:
      return integer_found_text(number.signed_value);
    case JsonNumberToken::Kind::Float:
      break;
  }
  std::string form;
  append_float_json(form, number.float_value);
  return float_found_text(form);
}

// Returns the token byte as a value from 0 to 255 and leaves index_ on it, unconsumed. Only space,
// tab, line feed and carriage return are skipped.
int JsonReader::peek_token() {
  while (index_ < input_.size()) {
    const char c = input_[index_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
    ++index_;
  }
  return kJsonEnd;
}

// ---- Failures.

JsonError JsonReader::error_at(std::size_t count, std::string text) const {
  const std::string_view before = input_.substr(0, count);
  const std::size_t last_line_feed = before.rfind('\n');
  JsonError error;
  error.text = std::move(text);
  error.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  error.column = last_line_feed == std::string_view::npos ? count : count - last_line_feed - 1;
  return error;
}

JsonError JsonReader::error_at_next(std::string text) const {
  // Points at the unread byte at index_. At the end of the input the count is clamped, so "[1,"
  // fails at column 3, its last byte.
  return error_at(std::min(index_ + 1, input_.size()), std::move(text));
}

JsonError JsonReader::error_at_last(std::string text) const {
  return error_at(index_, std::move(text));
}

JsonError JsonReader::placed(JsonError&& error) const {
  // An error placed deeper down keeps its position; one built without a position gets the byte
  // last read here.
  if (error.line != 0) return std::move(error);
  return error_at_last(std::move(error.text));
}

JsonResult<void> JsonReader::enter_level() {
  // The budget never falls below 1, so a budget of B allows B - 1 open levels, and the refusal
  // points at the bracket still unread. Each success needs a matching leave_level.
  if (budget_ <= 1) return fail(error_at_next("recursion limit exceeded"));
  --budget_;
  return {};
}

// ---- Literals and numbers.

JsonResult<void> JsonReader::read_literal(std::string_view literal) {
  // Uses peek, not peek_token, so whitespace may not split the literal: "nul" fails with EOF, and
  // "nulx" fails with "expected ident" at the x.
  for (const char letter : literal) {
    const int c = peek();
    if (c == kJsonEnd) return fail(error_at_next("EOF while parsing a value"));
    if (c != static_cast<unsigned char>(letter)) return fail(error_at_next("expected ident"));
    advance();
  }
  return {};
}

// Checks the grammar only: an optional minus, then either a lone 0 or digits that do not start
// with 0, then an optional fraction and an optional exponent, each needing a digit. "01" fails at
// the 1, and whatever follows the last digit is left to the caller.
JsonResult<void> JsonReader::scan_number(bool& is_float) {
  // After a minus sign, a point or an exponent mark a digit is due.
  const auto require_digit = [this]() -> JsonResult<void> {
    const int c = peek();
    if (is_digit(c)) return {};
    return fail(error_at_next(c == kJsonEnd ? "EOF while parsing a value" : "invalid number"));
  };
  const auto skip_digits = [this] {
    while (is_digit(peek())) advance();
  };
  is_float = false;
  if (peek() == '-') advance();
  TRY(require_digit());
  if (peek() == '0') {
    advance();
    if (is_digit(peek())) return fail(error_at_next("invalid number"));
  } else {
    skip_digits();
  }
  if (peek() == '.') {
    advance();
    is_float = true;
    TRY(require_digit());
    skip_digits();
  }
  if (peek() == 'e' || peek() == 'E') {
    advance();
    is_float = true;
    if (peek() == '+' || peek() == '-') advance();
    TRY(require_digit());
    skip_digits();
  }
  return {};
}

// Unsigned when a non-negative integer fits uint64, Signed when a negative one fits int64, Float
// otherwise; "18446744073709551616" thus becomes a Float. The literal is never empty, since
// scan_number requires a digit. Range is checked only here, so skip_value passes "1e999".
JsonResult<JsonNumberToken> JsonReader::classify_number(std::string_view literal,
                                                        bool is_float) const {
  const char* first = literal.data();
  const char* last = first + literal.size();
  JsonNumberToken number;
  if (!is_float && literal.front() != '-') {
    const auto [end, error] = std::from_chars(first, last, number.unsigned_value);
    if (error == std::errc()) return number;
  } else if (!is_float) {
    const auto [end, error] = std::from_chars(first, last, number.signed_value);
    // "-0" has no integer that keeps its sign.
    if (error == std::errc() && number.signed_value != 0) {
      number.kind = JsonNumberToken::Kind::Signed;
      return number;
    }
  }
  number.kind = JsonNumberToken::Kind::Float;
  const auto [end, error] = std::from_chars(first, last, number.float_value);
  if (error == std::errc()) return number;
  // from_chars leaves the value unset out of range; strtod (the process keeps the C locale)
  // tells an underflow, rounded to a zero or a subnormal of its sign, from an overflow.
  const double rounded = std::strtod(std::string(literal).c_str(), nullptr);
  // "1e-999" keeps 0, while "1e999" becomes infinity and fails, with the error placed on its last
  // digit.
  if (std::isinf(rounded)) return fail(error_at_last("number out of range"));
  number.float_value = rounded;
  return number;
}

JsonResult<JsonNumberToken> JsonReader::read_number() {
  const std::size_t start = index_;
  bool is_float = false;
  TRY(scan_number(is_float));
  return classify_number(input_.substr(start, index_ - start), is_float);
}

// ---- Strings.

JsonResult<char32_t> JsonReader::read_code_unit() {
  char32_t unit = 0;
  bool valid = true;
  for (int i = 0; i < 4; ++i) {
    const int c = peek();
    if (c == kJsonEnd) return fail(error_at_next("EOF while parsing a string"));
    advance();
    const int digit = hex_digit(c);
    valid = valid && digit >= 0;
    unit = unit * 16 + static_cast<char32_t>(std::max(digit, 0));
  }
  // A bad code unit points at the last of its four digits.
  if (!valid) return fail(error_at_last("invalid escape"));
  return unit;
}

JsonResult<void> JsonReader::read_unicode_escape() {
  TRY_ASSIGN(const char32_t first, read_code_unit());
  if (is_trailing_surrogate(first)) return fail(error_at_last(std::string(kLoneSurrogate)));
  if (!is_leading_surrogate(first)) {
    append_utf8(scratch_, first);
    return {};
  }
  for (const char expected : {'\\', 'u'}) {
    const int c = peek();
    if (c == kJsonEnd) return fail(error_at_next("EOF while parsing a string"));
    if (c != expected) return fail(error_at_next("unexpected end of hex escape"));
    advance();
  }
  TRY_ASSIGN(const char32_t second, read_code_unit());
  if (!is_trailing_surrogate(second)) return fail(error_at_last(std::string(kLoneSurrogate)));
  append_utf8(scratch_, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
  return {};
}

JsonResult<void> JsonReader::read_escape() {
  const int letter = peek();
  if (letter == kJsonEnd) return fail(error_at_next("EOF while parsing a string"));
  advance();
  if (letter == 'u') return read_unicode_escape();
  const char byte = short_escape_byte(letter);
  if (byte == 0) return fail(error_at_last("invalid escape"));
  scratch_.push_back(byte);
  return {};
}

JsonResult<void> JsonReader::skip_escape() {
  const int letter = peek();
  if (letter == kJsonEnd) return fail(error_at_next("EOF while parsing a string"));
  advance();
  if (letter == 'u') {
    TRY(read_code_unit());
    return {};
  }
  if (short_escape_byte(letter) == 0) return fail(error_at_last("invalid escape"));
  return {};
}

// Expects index_ on the opening quote. Without escapes the result views input_ itself. At each
// backslash the run before it goes to scratch_ and the escape is appended decoded, so "a\nb"
// becomes "a", a line feed and "b" in scratch_. In the Bytes form the whole text must be UTF-8,
// and a failure points at the closing quote.
JsonResult<std::string_view> JsonReader::read_string() {
  advance();  // the opening quote
  scratch_.clear();
  std::size_t start = index_;
  bool escaped = false;
  for (;;) {
    const int c = peek();
    if (c == kJsonEnd) return fail(error_at_next("EOF while parsing a string"));
    if (c == '"') {
      std::string_view text = input_.substr(start, index_ - start);
      if (escaped) {
        scratch_.append(text);
        text = scratch_;
      }
      advance();
      if (form_ == JsonForm::Bytes && !is_valid_utf8(text)) {
        return fail(error_at_last("invalid unicode code point"));
      }
      return text;
    }
    // Raw bytes below 0x20 must be escaped; the error points at the control byte.
    if (c < 0x20) return fail(error_at_next(std::string(kControlCharacter)));
    if (c == '\\') {
      scratch_.append(input_.substr(start, index_ - start));
      advance();
      TRY(read_escape());
      start = index_;
      escaped = true;
      continue;
    }
    advance();
  }
}

JsonResult<void> JsonReader::skip_string() {
  advance();  // the opening quote
  for (;;) {
    const int c = peek();
    if (c == kJsonEnd) return fail(error_at_next("EOF while parsing a string"));
    if (c == '"') {
      advance();
      return {};
    }
    if (c < 0x20) return fail(error_at_next(std::string(kControlCharacter)));
    advance();
    if (c == '\\') TRY(skip_escape());
  }
}

// ---- Any scalar.

JsonResult<JsonScalarToken> JsonReader::read_scalar(int first) {
  // `first` is the byte that peek_token returned. The kind keeps its default for null, and for a
  // number the literal is kept in `text` next to its parsed value.
  JsonScalarToken scalar;
  switch (first) {
    case 'n':
      TRY(read_literal("null"));
      return scalar;
    case 't':
      TRY(read_literal("true"));
      scalar.kind = JsonScalarToken::Kind::True;
      return scalar;
    case 'f':
      TRY(read_literal("false"));
      scalar.kind = JsonScalarToken::Kind::False;
      return scalar;
    case '"': {
      TRY_ASSIGN(scalar.text, read_string());
      scalar.kind = JsonScalarToken::Kind::String;
      return scalar;
    }
    default:
      break;
  }
  if (first != '-' && !is_digit(first)) {
    return fail(error_at_next(first == kJsonEnd ? "EOF while parsing a value" : "expected value"));
  }
  const std::size_t start = index_;
  TRY_ASSIGN(scalar.number, read_number());
  scalar.kind = JsonScalarToken::Kind::Number;
  scalar.text = input_.substr(start, index_ - start);
  return scalar;
}

// ---- Skipping.

JsonResult<void> JsonReader::skip_scalar(int first) {
  switch (first) {
    case kJsonEnd:
      return fail(error_at_next("EOF while parsing a value"));
    case 'n':
      return read_literal("null");
    case 't':
      return read_literal("true");
    case 'f':
      return read_literal("false");
    case '"':
      return skip_string();
    default:
      break;
  }
  if (first != '-' && !is_digit(first)) return fail(error_at_next("expected value"));
  bool is_float = false;
  return scan_number(is_float);
}

// Closes the brackets that close after a value; true when a further value is due inside an
// open one (its key and colon already read), false when the skipped value is complete.
JsonResult<bool> JsonReader::skip_after_value(bool first) {
  // The brackets on scratch_ are innermost last. `first` is true right after a bracket opens, when
  // no comma may come. Each close consumes its ']' or '}' and moves out to the enclosing bracket,
  // and keys are skipped here, so the loop in skip_value meets only values.
  while (!scratch_.empty()) {
    if (scratch_.back() == '[') {
      TRY_ASSIGN(const bool more, next_element(first));
      if (more) return true;
    } else {
      TRY_ASSIGN(const bool more, next_key(first));
      if (more) {
        TRY(skip_string());
        TRY(expect_colon());
        return true;
      }
    }
    advance();
    scratch_.pop_back();
    first = false;
  }
  return false;
}

// The brackets open inside the skipped value are kept on the scratch buffer, not on the call
// stack, so a skipped value may nest as deep as memory allows.
JsonResult<void> JsonReader::skip_value() {
  // For {"a":[1]}: '{' is pushed and the key and colon are skipped; '[' is pushed and 1 is
  // skipped; ']' and then '}' are popped, and the value ends. No level of budget_ is taken.
  scratch_.clear();
  for (;;) {
    const int c = peek_token();
    const bool opens = c == '[' || c == '{';
    if (opens) {
      advance();
      scratch_.push_back(static_cast<char>(c));
    } else {
      TRY(skip_scalar(c));
    }
    TRY_ASSIGN(const bool more, skip_after_value(opens));
    if (!more) return {};
  }
}

// Reads a refused scalar whole, so the error names it and points at its last byte: "true" against
// "a sequence" gives "invalid type: boolean `true`, expected a sequence". A bracket is not
// consumed, and a malformed scalar fails with its own error instead.
JsonError JsonReader::refuse_value(std::string_view expected) {
  const int c = peek_token();
  std::string found;
  switch (c) {
    case kJsonEnd:
      return error_at_next("EOF while parsing a value");
    case '[':
      return error_at_last(invalid_type_text("sequence", expected));
    case '{':
      return error_at_last(invalid_type_text("map", expected));
    case 'n':
    case 't':
    case 'f': {
      const std::string_view literal = c == 'n' ? "null" : c == 't' ? "true" : "false";
      JsonResult<void> read = read_literal(literal);
      if (!read.ok()) return std::move(read).error();
      found = c == 'n' ? std::string("null") : boolean_found_text(c == 't');
      break;
    }
    case '"': {
      JsonResult<std::string_view> text = read_string();
      if (!text.ok()) return std::move(text).error();
      found = string_found_text(*text);
      break;
    }
    default: {
      if (c != '-' && !is_digit(c)) return error_at_next("expected value");
      JsonResult<JsonNumberToken> number = read_number();
      if (!number.ok()) return std::move(number).error();
      found = json_number_found_text(*number);
      break;
    }
  }
  return error_at_last(invalid_type_text(found, expected));
}

// ---- Separators.

JsonResult<bool> JsonReader::next_element(bool first) {
  // `first` is true before the first element, when no comma may come. A ']' is left for the caller
  // to consume, and on true index_ rests on the element's first byte; "[1,]" fails with "trailing
  // comma" at the ']'.
  const int c = peek_token();
  if (c == ']') return false;
  if (c == kJsonEnd) return fail(error_at_next("EOF while parsing a list"));
  if (first) return true;
  if (c != ',') return fail(error_at_next("expected `,` or `]`"));
  advance();
  if (peek_token() == ']') return fail(error_at_next("trailing comma"));
  return true;
}

// Works as next_element does, but also requires the key to begin with a quote, which is left
// unread.
JsonResult<bool> JsonReader::next_key(bool first) {
  int c = peek_token();
  if (c == '}') return false;
  if (c == kJsonEnd) return fail(error_at_next("EOF while parsing an object"));
  if (!first) {
    if (c != ',') return fail(error_at_next("expected `,` or `}`"));
    advance();
    c = peek_token();
    if (c == '}') return fail(error_at_next("trailing comma"));
    if (c == kJsonEnd) return fail(error_at_next("EOF while parsing a value"));
  }
  if (c != '"') return fail(error_at_next("key must be a string"));
  return true;
}

JsonResult<void> JsonReader::expect_colon() {
  const int c = peek_token();
  if (c == ':') {
    advance();
    return {};
  }
  return fail(error_at_next(c == kJsonEnd ? "EOF while parsing an object" : "expected `:`"));
}

// Runs after an element loop that may have stopped early: a ',' before ']' is a trailing comma,
// and any other stray token is "trailing characters".
JsonResult<void> JsonReader::close_array() {
  const int c = peek_token();
  if (c == ']') {
    advance();
    return {};
  }
  if (c == kJsonEnd) return fail(error_at_next("EOF while parsing a list"));
  if (c == ',') {
    advance();
    if (peek_token() == ']') return fail(error_at_next("trailing comma"));
  }
  return fail(error_at_next("trailing characters"));
}

JsonResult<void> JsonReader::close_object() {
  const int c = peek_token();
  if (c == '}') {
    advance();
    return {};
  }
  if (c == kJsonEnd) return fail(error_at_next("EOF while parsing an object"));
  // A ',' here is called a trailing comma whatever follows it.
  return fail(error_at_next(c == ',' ? "trailing comma" : "trailing characters"));
}

JsonResult<void> JsonReader::expect_end() {
  // Only whitespace may follow the outermost value.
  if (peek_token() == kJsonEnd) return {};
  return fail(error_at_next("trailing characters"));
}

}  // namespace velmoran
