/*
 * Implements the scalar readers: each peeks at the next token, refuses a value of another kind
 * with that kind's expected name, and otherwise reads the literal, number or string. A number is
 * tokenized once by the reader and then converted by json_number_as, where integer and float
 * targets take separate branches.
 */
#include "common/codec/json_scalar.h"

#include <cstdint>
#include <limits>
#include <type_traits>

#include "common/codec/decode_texts.h"
#include "common/codec/float_narrowing.h"
#include "common/codec/msgpack_scalar.h"

namespace velmoran {

namespace {

// An unsigned token needs only the upper bound, e.g. 65536 against u16's 65535 fails; a signed
// token is compared only with the lower bound.
template <typename T>
bool in_range(const JsonNumberToken& number) {
  if (number.kind == JsonNumberToken::Kind::Unsigned) {
    return number.unsigned_value <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  }
  if constexpr (std::is_unsigned_v<T>) {
    return false;  // a signed number is negative
  } else {
    return number.signed_value >= std::numeric_limits<T>::min();
  }
}

// Integer tokens are cast straight to the target; a float token for a 32-bit target goes through
// round_to_float rather than a plain cast.
template <typename T>
T float_of(const JsonNumberToken& number) {
  switch (number.kind) {
    case JsonNumberToken::Kind::Unsigned:
      return static_cast<T>(number.unsigned_value);
    case JsonNumberToken::Kind::Signed:
      return static_cast<T>(number.signed_value);
    case JsonNumberToken::Kind::Float:
      break;
  }
  if constexpr (std::is_same_v<T, float>) {
    return round_to_float(number.float_value);
  } else {
    return number.float_value;
  }
}

}  // namespace

// A leading t or f commits to that whole literal, so a misspelling fails in read_literal instead
// of being refused as another type.
JsonResult<bool> read_json_bool(JsonReader& reader) {
  const int c = reader.peek_token();
  if (c == 't' || c == 'f') {
    TRY(reader.read_literal(c == 't' ? "true" : "false"));
    return c == 't';
  }
  return fail(reader.refuse_value("a boolean"));
}

// A float token is an invalid type even when whole, e.g. 1.0 for u16; only an integer token
// reaches the range check.
template <typename T>
JsonResult<T> json_number_as(const JsonReader& reader, const JsonNumberToken& number) {
  if constexpr (std::is_floating_point_v<T>) {
    return float_of<T>(number);
  } else {
    const std::string_view expected = scalar_name<T>();
    if (number.kind == JsonNumberToken::Kind::Float) {
      return fail(
          reader.error_at_last(invalid_type_text(json_number_found_text(number), expected)));
    }
    if (!in_range<T>(number)) {
      return fail(
          reader.error_at_last(invalid_value_text(json_number_found_text(number), expected)));
    }
    if (number.kind == JsonNumberToken::Kind::Unsigned)
      return static_cast<T>(number.unsigned_value);
    return static_cast<T>(number.signed_value);
  }
}

template <typename T>
JsonResult<T> read_json_number(JsonReader& reader) {
  const int c = reader.peek_token();
  // Only a minus or a digit starts a number; anything else is refused before tokenizing, so null
  // or a string is reported as the wrong type.
  if (c != '-' && (c < '0' || c > '9')) return fail(reader.refuse_value(scalar_name<T>()));
  TRY_ASSIGN(const JsonNumberToken number, reader.read_number());
  return json_number_as<T>(reader, number);
}

JsonResult<std::string_view> read_json_str(JsonReader& reader) {
  if (reader.peek_token() != '"') return fail(reader.refuse_value("a string"));
  return reader.read_string();
}

JsonResult<std::string> read_json_string(JsonReader& reader) {
  TRY_ASSIGN(const std::string_view text, read_json_str(reader));
  return std::string(text);
}

// The templates are defined here, so only these ten types can be linked against.
#define VELMORAN_JSON_NUMBER(T)                                    \
  template JsonResult<T> read_json_number<T>(JsonReader & reader); \
  template JsonResult<T> json_number_as<T>(const JsonReader& reader, const JsonNumberToken& number);
VELMORAN_JSON_NUMBER(float)
VELMORAN_JSON_NUMBER(double)
VELMORAN_JSON_NUMBER(std::uint8_t)
VELMORAN_JSON_NUMBER(std::uint16_t)
VELMORAN_JSON_NUMBER(std::uint32_t)
VELMORAN_JSON_NUMBER(std::uint64_t)
VELMORAN_JSON_NUMBER(std::int8_t)
VELMORAN_JSON_NUMBER(std::int16_t)
VELMORAN_JSON_NUMBER(std::int32_t)
VELMORAN_JSON_NUMBER(std::int64_t)
#undef VELMORAN_JSON_NUMBER

}  // namespace velmoran
