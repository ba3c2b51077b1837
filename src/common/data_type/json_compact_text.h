// A JSON document's compact text written straight from its bytes as they are scanned, with no
// tree of its items: a cell of millions of small items costs its text, not a node for each.
#pragma once

#include <string>
#include <string_view>

#include "common/codec/json_reader.h"

namespace velmoran {

// Appends to `out` the compact text of the whole document `input`: what
// append_json_compact(out, parse_json_text(input, form)->document) appends, or the failure
// parse_json_text gives (the same text, line and column), `out` then as it was on entry.
//
// As the other writers of cell texts it looks at cell_text_full before each item it writes
// and writes no further item once the text is full, but it reads on to the end, so that a
// document is refused for what it holds whatever its length. Past the cap the text is the tree
// writer's too, but for objects that repeat a name. A repeat takes the value of the name's
// first place, as parse_json_text keeps it; the superseded members stay in the text until
// their object closes, or until they reach the half of its text, when it is rebuilt. The text
// is full when what stays of it passes the cap, or when it passes twice the room of a row
// with what is superseded; from then on it stays as it is, past the cap and so refused, even
// where the tree's text, all repeats resolved, would have fitted.
//
// Beside the text it holds a few bytes for each level open, and for each object open 12 bytes
// for each member written, the names that a repeat is found by, with a table of 8 to 16 bytes
// for each name once an object has 16. An object rebuilt is copied once aside.
JsonResult<void> append_json_compact_text(std::string& out, std::string_view input, JsonForm form);

}  // namespace velmoran
