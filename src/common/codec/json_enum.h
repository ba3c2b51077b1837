// Tagged enumerations in JSON: an object of exactly one member, whose key names the variant
// and whose value is the payload, or the variant's name alone as a bare string. The object
// takes a level of the nesting budget until its closing brace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/codec/json_reader.h"
#include "common/codec/variant_head.h"

namespace velmoran {

// A variant name: a JSON string compared whole, byte for byte, with `names`; an unknown name
// fails at its closing quote, listing them all. Any other value is refused expecting
// "variant identifier" ("}" and bytes that begin no value: "expected value").
JsonResult<std::size_t> read_json_variant_name(JsonReader& reader,
                                               std::span<const std::string_view> names);

// Reads the start of an enumeration: "{", the name and ":" (the Entry form: the payload
// follows), or a bare name.
// Anything else, an array, a number or a literal included, fails with "expected value".
JsonResult<VariantHead> read_json_variant_head(JsonReader& reader,
                                               std::span<const std::string_view> names);

// The failure of a variant that carries a payload met bare: invalid type "unit variant",
// expecting "newtype variant", without a position (the enclosing record or list gives it one).
JsonError json_bare_variant_error();

// The tagged head of an enumeration whose every variant carries a payload.
JsonResult<std::size_t> read_json_payload_variant(JsonReader& reader,
                                                  std::span<const std::string_view> names);

// Where "expected value" points when anything but "}" follows the payload: at that byte, or
// at the byte before it (the last one read).
enum class JsonVariantEnd : std::uint8_t { AtOffendingByte, BeforeOffendingByte };

// The "}" after a payload, consumed, and the level given back. The end of the input fails
// with "EOF while parsing an object", anything else (a second member too) with "expected
// value".
JsonResult<void> close_json_variant(JsonReader& reader, JsonVariantEnd end);

}  // namespace velmoran
