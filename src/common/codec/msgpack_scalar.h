// Scalars of MessagePack (nil, booleans, integers, floats) with their marker class kept,
// the acceptance rules of the number and boolean targets, and the found texts that name
// what was met in a failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/codec/msgpack_input.h"

namespace velmoran {

struct Scalar {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float, Nil, Boolean };

  Kind kind = Kind::Nil;
  std::uint64_t unsigned_value = 0;  // Unsigned
  std::int64_t signed_value = 0;     // Signed
  double float_value = 0;            // Float (a float32 widened)
  bool bool_value = false;           // Boolean

  // A byte of a bin read as a sequence is offered as an unsigned integer.
  static Scalar from_byte(std::uint8_t byte);
};

// Reads the number that follows a scalar marker (nothing for fixints, nil and booleans).
MpResult<Scalar> read_scalar(MsgpackInput& input, Marker marker);

// "integer `5`", "integer `-1`", "floating point `1.5`", "boolean `true`", "unit value".
std::string scalar_found_text(const Scalar& scalar);
// "string \"text\"", the text escaped.
std::string string_found_text(std::string_view text);
// "integer `N`" for a byte of a bin offered where something else is expected.
std::string byte_found_text(std::uint8_t byte);

// The value of a scalar taken by a number or boolean target (u8 … u64, i8 … i64, float,
// double, bool): integers of either class in the target's range, floats and integers for
// float targets (a float64 rounded to 32 bits keeps its sign), false and true for bool.
template <typename T>
MpResult<T> scalar_as(const Scalar& scalar);

// Reads one number or boolean target at the position: str, bin, array, map, ext and 0xc1
// are a MarkerMismatch raised before anything of the value is read.
template <typename T>
MpResult<T> read_number(MsgpackInput& input);

// The scalar name of a target in failures: "u8", "i64", "f32", "a boolean".
template <typename T>
std::string_view scalar_name();

// The failure for a marker that the expected kind does not take, `expected` naming the
// kind: scalars and strs are read so that the failure names them; arrays, maps and exts
// have their length read and take a level of the nesting budget first; 0xc1 is a
// MarkerMismatch. Never a success.
MessagePackError reject_marker(MsgpackInput& input, Marker marker, std::string_view expected);

}  // namespace velmoran
