#include "common/codec/msgpack_scalar.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

#include "common/codec/float_narrowing.h"
#include "common/text/debug_escape.h"
#include "common/text/float_text.h"
#include "common/text/utf8.h"

namespace velmoran {

namespace {

Scalar unsigned_scalar(std::uint64_t value) {
  Scalar scalar;
  scalar.kind = Scalar::Kind::Unsigned;
  scalar.unsigned_value = value;
  return scalar;
}

Scalar signed_scalar(std::int64_t value) {
  Scalar scalar;
  scalar.kind = Scalar::Kind::Signed;
  scalar.signed_value = value;
  return scalar;
}

Scalar float_scalar(double value) {
  Scalar scalar;
  scalar.kind = Scalar::Kind::Float;
  scalar.float_value = value;
  return scalar;
}

Scalar bool_scalar(bool value) {
  Scalar scalar;
  scalar.kind = Scalar::Kind::Boolean;
  scalar.bool_value = value;
  return scalar;
}

// Sign-extends the low `width` bytes of `bits`.
std::int64_t sign_extend(std::uint64_t bits, std::size_t width) {
  const unsigned shift = static_cast<unsigned>(64 - 8 * width);
  return static_cast<std::int64_t>(bits << shift) >> shift;
}

template <typename T>
MpResult<T> integer_as(const Scalar& scalar) {
  const auto out_of_range = [&] {
    return fail(MessagePackError::invalid_value(scalar_found_text(scalar), scalar_name<T>()));
  };
  if (scalar.kind == Scalar::Kind::Unsigned) {
    if (scalar.unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return out_of_range();
    }
    return static_cast<T>(scalar.unsigned_value);
  }
  const std::int64_t value = scalar.signed_value;
  if constexpr (std::is_unsigned_v<T>) {
    if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<T>::max()) {
      return out_of_range();
    }
  } else {
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
      return out_of_range();
    }
  }
  return static_cast<T>(value);
}

template <typename T>
T float_from(const Scalar& scalar) {
  if constexpr (std::is_same_v<T, float>) {
    if (scalar.kind == Scalar::Kind::Unsigned) return static_cast<float>(scalar.unsigned_value);
    if (scalar.kind == Scalar::Kind::Signed) return static_cast<float>(scalar.signed_value);
    return round_to_float(scalar.float_value);
  } else {
    if (scalar.kind == Scalar::Kind::Unsigned) return static_cast<double>(scalar.unsigned_value);
    if (scalar.kind == Scalar::Kind::Signed) return static_cast<double>(scalar.signed_value);
    return scalar.float_value;
  }
}

}  // namespace

Scalar Scalar::from_byte(std::uint8_t byte) { return unsigned_scalar(byte); }

MpResult<Scalar> read_scalar(MsgpackInput& input, Marker marker) {
  const std::uint8_t b = marker.byte;
  switch (marker.kind()) {
    case MarkerClass::Nil:
      return Scalar{};
    case MarkerClass::False:
      return bool_scalar(false);
    case MarkerClass::True:
      return bool_scalar(true);
    case MarkerClass::Unsigned: {
      if (b <= 0x7f) return unsigned_scalar(b);
      TRY_ASSIGN(const std::uint64_t bits, input.read_big_endian(marker.number_width()));
      return unsigned_scalar(bits);
    }
    case MarkerClass::Signed: {
      if (b >= 0xe0) return signed_scalar(static_cast<std::int8_t>(b));
      const std::size_t width = marker.number_width();
      TRY_ASSIGN(const std::uint64_t bits, input.read_big_endian(width));
      return signed_scalar(sign_extend(bits, width));
    }
    case MarkerClass::Float32: {
      TRY_ASSIGN(const std::uint64_t bits, input.read_big_endian(4));
      return float_scalar(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    }
    case MarkerClass::Float64: {
      TRY_ASSIGN(const std::uint64_t bits, input.read_big_endian(8));
      return float_scalar(std::bit_cast<double>(bits));
    }
    default:
      return fail(MessagePackError::marker_mismatch(b));
  }
}

std::string scalar_found_text(const Scalar& scalar) {
  switch (scalar.kind) {
    case Scalar::Kind::Unsigned:
      return fmt::format("integer `{}`", scalar.unsigned_value);
    case Scalar::Kind::Signed:
      return fmt::format("integer `{}`", scalar.signed_value);
    case Scalar::Kind::Float:
      return fmt::format("floating point `{}`", float_debug(scalar.float_value));
    case Scalar::Kind::Boolean:
      return fmt::format("boolean `{}`", scalar.bool_value);
    case Scalar::Kind::Nil:
      return "unit value";
  }
  return "unit value";
}

std::string string_found_text(std::string_view text) {
  std::string found = "string ";
  append_debug_quoted(found, text);
  return found;
}

std::string byte_found_text(std::uint8_t byte) { return fmt::format("integer `{}`", byte); }

template <typename T>
std::string_view scalar_name() {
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
  const bool is_integer =
      scalar.kind == Scalar::Kind::Unsigned || scalar.kind == Scalar::Kind::Signed;
  if constexpr (std::is_same_v<T, bool>) {
    if (scalar.kind == Scalar::Kind::Boolean) return scalar.bool_value;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (is_integer || scalar.kind == Scalar::Kind::Float) return float_from<T>(scalar);
  } else {
    if (is_integer) return integer_as<T>(scalar);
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
      auto bytes = input.read_str_or_bin(marker);
      if (!bytes.ok()) return std::move(bytes).error();
      if (marker.kind() == MarkerClass::Bin) {
        return MessagePackError::invalid_type("byte array", expected);
      }
      if (!is_valid_utf8(*bytes)) return MessagePackError::invalid_utf8();
      return MessagePackError::invalid_type(string_found_text(*bytes), expected);
    }
    default: {
      auto scalar = read_scalar(input, marker);
      if (!scalar.ok()) return std::move(scalar).error();
      return MessagePackError::invalid_type(scalar_found_text(*scalar), expected);
    }
  }
}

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
