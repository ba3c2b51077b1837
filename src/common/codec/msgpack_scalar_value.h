// Scalars of MessagePack (nil, booleans, integers, floats) with their marker class kept, and
// the acceptance rules of the number and boolean targets: inline, since every number of a
// result passes through them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "common/codec/float_narrowing.h"
#include "common/codec/msgpack_input.h"

namespace velmoran {

struct Scalar {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float, Nil, Boolean };

  Kind kind = Kind::Nil;
  std::uint64_t unsigned_value = 0;  // Unsigned
  std::int64_t signed_value = 0;     // Signed
  double float_value = 0;            // Float (a float32 widened)
  bool bool_value = false;           // Boolean

  static Scalar of_unsigned(std::uint64_t value) {
    Scalar scalar;
    scalar.kind = Kind::Unsigned;
    scalar.unsigned_value = value;
    return scalar;
  }
  static Scalar of_signed(std::int64_t value) {
    Scalar scalar;
    scalar.kind = Kind::Signed;
    scalar.signed_value = value;
    return scalar;
  }
  static Scalar of_float(double value) {
    Scalar scalar;
    scalar.kind = Kind::Float;
    scalar.float_value = value;
    return scalar;
  }
  static Scalar of_bool(bool value) {
    Scalar scalar;
    scalar.kind = Kind::Boolean;
    scalar.bool_value = value;
    return scalar;
  }
  // A byte of a bin read as a sequence is offered as an unsigned integer.
  static Scalar from_byte(std::uint8_t byte) { return of_unsigned(byte); }

  bool is_integer() const { return kind == Kind::Unsigned || kind == Kind::Signed; }
};

// The scalar of a scalar marker whose number_width() bytes, read big-endian, are `bits`.
inline Scalar scalar_of(Marker marker, std::uint64_t bits) {
  const std::uint8_t b = marker.byte;
  switch (marker.kind()) {
    case MarkerClass::False:
      return Scalar::of_bool(false);
    case MarkerClass::True:
      return Scalar::of_bool(true);
    case MarkerClass::Unsigned:
      return Scalar::of_unsigned(b <= 0x7f ? b : bits);
    case MarkerClass::Signed: {
      if (b >= 0xe0) return Scalar::of_signed(static_cast<std::int8_t>(b));
      // sign-extends the low bytes of `bits`
      const unsigned shift = static_cast<unsigned>(64 - 8 * marker.number_width());
      return Scalar::of_signed(static_cast<std::int64_t>(bits << shift) >> shift);
    }
    case MarkerClass::Float32:
      return Scalar::of_float(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    case MarkerClass::Float64:
      return Scalar::of_float(std::bit_cast<double>(bits));
    default:
      return Scalar{};
  }
}

// A whole scalar at the front of `bytes`: its marker, its number_width() bytes read
// big-endian (for scalar_of), and how many bytes it takes. For readers of the usual forms that
// leave every failure to read_scalar, which fails exactly where this gives nothing.
struct ScannedScalar {
  Marker marker;
  std::uint64_t bits = 0;
  std::size_t size = 0;
};
inline std::optional<ScannedScalar> scan_scalar(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const Marker marker{static_cast<std::uint8_t>(bytes.front())};
  if (!marker.is_scalar()) return std::nullopt;
  const std::size_t width = marker.number_width();
  if (bytes.size() <= width) return std::nullopt;
  std::uint64_t bits = 0;
  for (std::size_t i = 1; i <= width; ++i) bits = (bits << 8) | static_cast<std::uint8_t>(bytes[i]);
  return ScannedScalar{marker, bits, width + 1};
}

namespace msgpack_detail {

template <typename T>
std::optional<T> integer_in_range(const Scalar& scalar) {
  if (scalar.kind == Scalar::Kind::Unsigned) {
    if (scalar.unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::nullopt;
    }
    return static_cast<T>(scalar.unsigned_value);
  }
  const std::int64_t value = scalar.signed_value;
  if constexpr (std::is_unsigned_v<T>) {
    if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<T>::max()) {
      return std::nullopt;
    }
  } else {
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
      return std::nullopt;
    }
  }
  return static_cast<T>(value);
}

template <typename T>
T float_from(const Scalar& scalar) {
  if (scalar.kind == Scalar::Kind::Unsigned) return static_cast<T>(scalar.unsigned_value);
  if (scalar.kind == Scalar::Kind::Signed) return static_cast<T>(scalar.signed_value);
  if constexpr (std::is_same_v<T, float>) {
    return round_to_float(scalar.float_value);
  } else {
    return scalar.float_value;
  }
}

}  // namespace msgpack_detail

// The value of a scalar taken by a number or boolean target (u8 … u64, i8 … i64, float,
// double, bool): integers of either class in the target's range, floats and integers for
// float targets (a float64 rounded to 32 bits keeps its sign), false and true for bool;
// nothing for any other scalar.
template <typename T>
std::optional<T> accepted_scalar(const Scalar& scalar) {
  if constexpr (std::is_same_v<T, bool>) {
    if (scalar.kind == Scalar::Kind::Boolean) return scalar.bool_value;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (scalar.is_integer() || scalar.kind == Scalar::Kind::Float) {
      return msgpack_detail::float_from<T>(scalar);
    }
  } else {
    if (scalar.is_integer()) return msgpack_detail::integer_in_range<T>(scalar);
  }
  return std::nullopt;
}

}  // namespace velmoran
