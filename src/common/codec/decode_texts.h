// The formatted failure texts that the MessagePack and the JSON readers share word for word.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmoran {

// "invalid type: {found}, expected {expected}"
std::string invalid_type_text(std::string_view found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
std::string invalid_value_text(std::string_view found, std::string_view expected);
// "invalid length {present}, expected {length_text}"
std::string invalid_length_text(std::uint64_t present, std::string_view length_text);
// "unknown variant `{name}`, expected {the names}" with the names in backquotes: one alone,
// two joined by " or ", more after "one of " joined by ", ". The name read is quoted by an
// excerpt (text_excerpt.h), as are the texts of every found text below.
std::string unknown_variant_text(std::string_view name, std::span<const std::string_view> names);
// "missing field `{name}`"
std::string missing_field_text(std::string_view name);
// "duplicate field `{name}`"
std::string duplicate_field_text(std::string_view name);
// "{expected} with {K} elements", or " element" for one field.
std::string record_length_text(std::string_view expected, std::size_t field_count);

// What was found instead: "integer `5`", "integer `-1`", "boolean `true`", and "floating point
// `{form}`" with the float in the form of the format's own writer.
std::string integer_found_text(std::uint64_t value);
std::string integer_found_text(std::int64_t value);
std::string boolean_found_text(bool value);
std::string float_found_text(std::string_view form);
// "string \"text\"", the text escaped.
std::string string_found_text(std::string_view text);

}  // namespace velmoran
