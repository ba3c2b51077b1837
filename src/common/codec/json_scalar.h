// The field readers of the scalar kinds in JSON: booleans, the integer and float kinds, and
// text. Each skips whitespace, reads one value and refuses any other with the invalid type
// naming what it found and quoting the kind's expecting text ("a boolean", "u32", "f64",
// "a string").
#pragma once

#include <string>
#include <string_view>

#include "common/codec/json_reader.h"

namespace velmoran {

JsonResult<bool> read_json_bool(JsonReader& reader);

// Integers (u8 … u64, i8 … i64) take an integer within their range (else the invalid value
// naming it) and refuse a float, so that 1.0, 1e2 and -0 fill none. Floats (float, double)
// take any number, an integer as the nearest value, a 32-bit float rounded with its sign.
template <typename T>
JsonResult<T> read_json_number(JsonReader& reader);

// The number already read, under the same rules; failures point at its last digit.
template <typename T>
JsonResult<T> json_number_as(const JsonReader& reader, const JsonNumberToken& number);

// A string: the view lives until the next string is read (see JsonReader::read_string).
JsonResult<std::string_view> read_json_str(JsonReader& reader);
JsonResult<std::string> read_json_string(JsonReader& reader);

}  // namespace velmoran
