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
// and writes no further item once the text is full, but it scans on to the end, so that a
// document is refused for what it holds whatever its length. Past the cap the text is the tree
// writer's too, but for objects that repeat a name: a repeat takes the value of the name's
// first place, as parse_json_text keeps it, and a text that passed the cap before a repeat
// made it shorter again stays past the cap, refused, where the tree's might fit.
//
// Beside the text it holds a few bytes for each level open, and for the objects open a
// record of 12 bytes for each member written (the names that a repeat is found by, and a table
// of them once an object has more than 16), so that an object that repeats names is rebuilt
// when it closes, or once its superseded members have grown to half its text.
JsonResult<void> append_json_compact_text(std::string& out, std::string_view input, JsonForm form);

}  // namespace velmoran
