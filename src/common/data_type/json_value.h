// A parsed JSON document. Objects keep their members in the order in which they were read;
// numbers keep whether they were written as integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/codec/json_reader.h"
#include "common/codec/json_record.h"
#include "common/codec/msgpack_input.h"

namespace velmoran {

struct JsonNode;
struct JsonMember;
using JsonArray = std::vector<JsonNode>;
using JsonObject = std::vector<JsonMember>;

// An integer literal is kept as an unsigned number when it is not negative and fits 64 bits,
// as a signed number when negative and fitting ("-0" excepted, a double to keep its sign);
// every other number is a double.
using JsonNumber = std::variant<std::uint64_t, std::int64_t, double>;

struct JsonNode {
  // Alternatives: null, boolean, number, string, array, object.
  std::variant<std::nullptr_t, bool, JsonNumber, std::string, JsonArray, JsonObject> node;
  friend bool operator==(const JsonNode&, const JsonNode&) = default;
};

// A named member of an object. A struct rather than a pair: a pair's constraints ask whether
// JsonNode is complete while JsonNode is still being defined.
struct JsonMember {
  std::string name;
  JsonNode value;
  friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

struct JsonValue {
  JsonNode document;
  friend bool operator==(const JsonValue&, const JsonValue&) = default;
};

// Parses `input` as one whole JSON document with its own nesting budget: whitespace (space,
// tab, line feed, carriage return) may stand around it, anything else after it fails
// ("trailing characters"); arrays and objects nest at most 127 deep ("recursion limit
// exceeded"). In the byte form a string that is not UTF-8 fails ("invalid unicode code
// point", at its closing quote); the text form is only for input already known to be UTF-8.
// The failure is the scanner's, positioned in `input`.
JsonResult<JsonValue> parse_json_text(std::string_view input, JsonForm form);

// A JsonValue as the value model carries it: one string, read by the reader at hand, whose
// content is parsed as one whole document. A failure of the reader passes through unchanged;
// a content that is no document fails with the inner failure's display text (from JSON
// pointing at the string's closing quote, from MessagePack as an Invalid failure).
JsonResult<JsonValue> parse_json_value(JsonReader& reader);
MpResult<JsonValue> parse_json_value(MsgpackInput& input);

VELMORAN_JSON_READ_OF(JsonValue, parse_json_value);

// Compact JSON: no spaces or line breaks, members in stored order, strings with JSON escapes,
// doubles in the JSON writer's form, non-finite doubles as null.
void append_json_compact(std::string& out, const JsonNode& node);
std::string json_compact_text(const JsonNode& node);

// `text` as a JSON string: quoted, with JSON escapes for '"', '\\' and the bytes below 0x20,
// each byte written only while `out` holds at most `stop` bytes (the compact writers' stop,
// kCellTextCap, as cell_text_full looks at it), the closing quote always.
void append_json_string(std::string& out, std::string_view text, std::size_t stop);

// A double as a JSON writer writes it; null when it is not finite (JSON has no text for it).
void append_json_double(std::string& out, double value);

}  // namespace velmoran
