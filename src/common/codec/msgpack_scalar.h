// The readers of MessagePack scalars (msgpack_scalar_value.h) with their failures, and the
// found texts that name what was met in a failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/codec/decode_texts.h"
#include "common/codec/msgpack_input.h"
#include "common/codec/msgpack_scalar_value.h"

namespace velmoran {

// Reads the number that follows a scalar marker (nothing for fixints, nil and booleans).
MpResult<Scalar> read_scalar(MsgpackInput& input, Marker marker);

// "integer `5`", "integer `-1`", "floating point `1.5`", "boolean `true`", "unit value".
std::string scalar_found_text(const Scalar& scalar);
// "integer `N`" for a byte of a bin offered where something else is expected.
std::string byte_found_text(std::uint8_t byte);

// The accepted_scalar of a number or boolean target, or the failure naming the scalar.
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
