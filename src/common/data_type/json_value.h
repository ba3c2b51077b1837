// A JSON document as the value model holds it: its compact text, written from the
// document's bytes as they are read, with no tree of its items.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/codec/json_reader.h"
#include "common/codec/json_record.h"
#include "common/codec/msgpack_input.h"

namespace velmoran {

// The compact text (append_json_compact_text): no spaces or line breaks, members in the order
// first read, a repeated name taking the later value, strings with JSON escapes, integers as
// written, other numbers as doubles in the JSON writer's form. So a document costs its text,
// not a node for each item, and two documents are equal when their texts are. A text that
// passes kCellTextCap is kept as the writer stopped it, past the cap: a cell that shows it is
// refused.
struct JsonValue {
  std::string text;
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

// `text` as a JSON string: quoted, with JSON escapes for '"', '\\' and the bytes below 0x20,
// each byte written only while `out` holds at most `stop` bytes (the compact writers' stop,
// kCellTextCap, as cell_text_full looks at it), the closing quote always.
void append_json_string(std::string& out, std::string_view text, std::size_t stop);

// A double as a JSON writer writes it; null when it is not finite (JSON has no text for it).
void append_json_double(std::string& out, double value);

}  // namespace velmoran
