// One MessagePack Value of a scalar kind shown straight from its bytes in a table cell, without
// building the value: the cells of a result batch are mostly such values.
#pragma once

#include <string>

#include "common/codec/msgpack_input.h"

namespace velmoran {

// When the next value is None, a number, a boolean, a String or Text, or a time kind, in a
// form the full decode takes (a one-entry fixmap keyed by the kind's name as str or bin or by
// its index, or the bare None), appends its cell text, moves past it and gives true; the text
// is what append_value_cell_text shows of deserialize_value_mp's value. Otherwise gives false
// having read and appended nothing, and the caller reads the value with deserialize_value_mp,
// which gives the value or the failure.
bool append_scalar_value_cell(MsgpackInput& input, std::string& out);

}  // namespace velmoran
