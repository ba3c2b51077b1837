// Text and skipping, the two readers that every record reader leans on.
#pragma once

#include <string>
#include <string_view>

#include "common/codec/msgpack_input.h"

namespace velmoran {

// One text: a str whose bytes are UTF-8 (else InvalidUtf8), or a bin whose bytes are UTF-8
// (else an invalid value "byte array", expected "a string"); anything else is refused with
// the expected text "a string". The view points into the input buffer.
MpResult<std::string_view> read_text(MsgpackInput& input);
// The same text copied out of the buffer.
MpResult<std::string> read_owned_text(MsgpackInput& input);

// Reads one value of any kind and drops it: str, bin and ext data by their lengths (str
// data unchecked), arrays and maps element by element, each nested array, map or ext taking
// a level of the nesting budget while it is skipped. 0xc1 is a MarkerMismatch.
MpResult<void> skip_value(MsgpackInput& input);

}  // namespace velmoran
