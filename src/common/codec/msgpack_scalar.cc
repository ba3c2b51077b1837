/*
 * Reads MessagePack scalars and turns them into number and boolean targets, with the texts of
 * their failures. read_number takes a marker, read_scalar reads its number_width bytes big-endian,
 * and scalar_as applies accepted_scalar. reject_marker reads a refused value far enough to name
 * it.
 */
#include "common/codec/msgpack_scalar.h"

#include <type_traits>

#include "common/codec/decode_texts.h"
#include "common/text/float_text.h"
#include "common/text/utf8.h"

namespace velmoran {

// Fixints, nil and booleans have width 0 and take their value from the marker byte alone; for 0xcd
// two bytes follow, and a short input fails before any scalar is built.
MpResult<Scalar> read_scalar(MsgpackInput& input, Marker marker) {
  if (!marker.is_scalar()) return fail(MessagePackError::marker_mismatch(marker.byte));
  const std::size_t width = marker.number_width();
  if (width == 0) return scalar_of(marker, 0);
  TRY_ASSIGN(const std::uint64_t bits, input.read_big_endian(width));
  return scalar_of(marker, bits);
}

std::string scalar_found_text(const Scalar& scalar) {
  switch (scalar.kind) {
    case Scalar::Kind::Unsigned:
      return integer_found_text(scalar.unsigned_value);
    case Scalar::Kind::Signed:
      return integer_found_text(scalar.signed_value);
    case Scalar::Kind::Float:
      return float_found_text(float_debug(scalar.float_value));
    case Scalar::Kind::Boolean:
      return boolean_found_text(scalar.bool_value);
    case Scalar::Kind::Nil:
      return "unit value";
  }
  // Reached only if kind holds a value outside the five enumerators.
  return "unit value";
}

// Widened as unsigned, so byte 0xff is shown as 255, never -1.
std::string byte_found_text(std::uint8_t byte) { return integer_found_text(std::uint64_t{byte}); }

template <typename T>
std::string_view scalar_name() {
  // Any type not listed falls through to "i64"; the instantiations below cover each listed type.
  if constexpr (std::is_same_v<T, bool>)
    return "a boolean";
  else if constexpr (std::is_same_v<T, float>)
    return "f32";
  else if constexpr (std::is_same_v<T, double>)
    return "f64";
  else if constexpr (std::is_same_v<T, std::uint8_t>)
    return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>)
    return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>)
    return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>)
    return "u64";
  else if constexpr (std::is_same_v<T, std::int8_t>)
    return "i8";
  else if constexpr (std::is_same_v<T, std::int16_t>)
    return "i16";
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return "i32";
  else
    return "i64";
}

template <typename T>
MpResult<T> scalar_as(const Scalar& scalar) {
  if (const std::optional<T> value = accepted_scalar<T>(scalar)) return *value;
  // Only integer targets tell range from kind: 300 for u8 is an invalid value, while a float for
  // u8, an integer for bool or nil for any target is an invalid type.
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    if (scalar.is_integer()) {
      return fail(MessagePackError::invalid_value(scalar_found_text(scalar), scalar_name<T>()));
    }
  }
  return fail(MessagePackError::invalid_type(scalar_found_text(scalar), scalar_name<T>()));
}

template <typename T>
MpResult<T> read_number(MsgpackInput& input) {
  TRY_ASSIGN(const Marker marker, input.take_marker());
  if (!marker.is_scalar()) return fail(MessagePackError::marker_mismatch(marker.byte));
  TRY_ASSIGN(const Scalar scalar, read_scalar(input, marker));
  return scalar_as<T>(scalar);
}

MessagePackError reject_marker(MsgpackInput& input, Marker marker, std::string_view expected) {
  // Reading the length first means a truncated header reports end of input; entering a level can
  // fail on the nesting budget, and either failure replaces the type failure.
  const auto taking_a_level = [&](std::string_view found) {
    auto length = input.read_length(marker);
    if (!length.ok()) return std::move(length).error();
    auto entered = input.enter_level();
    if (!entered.ok()) return std::move(entered).error();
    return MessagePackError::invalid_type(found, expected);
  };
  switch (marker.kind()) {
    case MarkerClass::Reserved:
      return MessagePackError::marker_mismatch(marker.byte);
    case MarkerClass::Array:
      return taking_a_level("sequence");
    case MarkerClass::Map:
      return taking_a_level("map");
    case MarkerClass::Ext:
      return taking_a_level("newtype struct");
    case MarkerClass::Str:
    case MarkerClass::Bin: {
      // A bin is named only as "byte array"; a str's text is quoted only once it passes as UTF-8,
      // otherwise the failure is invalid UTF-8.
      auto bytes = input.read_str_or_bin(marker);
      if (!bytes.ok()) return std::move(bytes).error();
      if (marker.kind() == MarkerClass::Bin) {
        return MessagePackError::invalid_type("byte array", expected);
      }
      if (!is_valid_utf8(*bytes)) return MessagePackError::invalid_utf8();
      return MessagePackError::invalid_type(string_found_text(*bytes), expected);
    }
    default: {
      // The scalar's bytes are read so that its value can be named; a truncated one reports that
      // instead.
      auto scalar = read_scalar(input, marker);
      if (!scalar.ok()) return std::move(scalar).error();
      return MessagePackError::invalid_type(scalar_found_text(*scalar), expected);
    }
  }
}

// Instantiates the templates for eleven targets; any other type fails to link, as the definitions
// exist only here.
#define VELMORAN_MSGPACK_SCALAR(T)                         \
  template std::string_view scalar_name<T>();              \
  template MpResult<T> scalar_as<T>(const Scalar& scalar); \
  template MpResult<T> read_number<T>(MsgpackInput & input);
VELMORAN_MSGPACK_SCALAR(bool)
VELMORAN_MSGPACK_SCALAR(float)
VELMORAN_MSGPACK_SCALAR(double)
VELMORAN_MSGPACK_SCALAR(std::uint8_t)
VELMORAN_MSGPACK_SCALAR(std::uint16_t)
VELMORAN_MSGPACK_SCALAR(std::uint32_t)
VELMORAN_MSGPACK_SCALAR(std::uint64_t)
VELMORAN_MSGPACK_SCALAR(std::int8_t)
VELMORAN_MSGPACK_SCALAR(std::int16_t)
VELMORAN_MSGPACK_SCALAR(std::int32_t)
VELMORAN_MSGPACK_SCALAR(std::int64_t)
#undef VELMORAN_MSGPACK_SCALAR

}  // namespace velmoran
