// A parsed JSON document. Objects keep their members in the order in which they were read;
// numbers keep whether they were written as integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/text/result.h"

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

// Arrays and objects nest at most this deep; opening one more level is an error.
inline constexpr std::size_t kJsonNestingLimit = 127;

// Parses `text` as one whole JSON document: whitespace (space, tab, line feed, carriage
// return) may stand around it, anything else after it fails ("trailing characters"); a
// nesting deeper than kJsonNestingLimit fails ("recursion limit exceeded"). The failure is
// a message with the line and column where reading stopped.
Result<JsonValue, std::string> parse_json_text(std::string_view text);

// Compact JSON: no spaces or line breaks, members in stored order, strings with JSON escapes,
// doubles in the JSON writer's form, non-finite doubles as null.
void append_json_compact(std::string& out, const JsonNode& node);
std::string json_compact_text(const JsonNode& node);

// A double as a JSON writer writes it; null when it is not finite (JSON has no text for it).
void append_json_double(std::string& out, double value);

}  // namespace velmoran
