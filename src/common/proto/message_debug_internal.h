// The debug form of a catalog record met inside a value that is being displayed: the record
// may use only the nesting levels the value left over, so that the display and the debug
// form together go no deeper than the decoder.
#pragma once

#include <string>

#include "common/proto/messages_common.h"

namespace velmoran {

// `budget` counts the record itself and every message below it; a message beyond it prints
// as "...".
void append_message_debug_within(std::string& out, const GraphMsg& message, bool pretty,
                                 int budget);
void append_message_debug_within(std::string& out, const VertexSchemaMsg& message, bool pretty,
                                 int budget);
void append_message_debug_within(std::string& out, const EdgeSchemaMsg& message, bool pretty,
                                 int budget);
void append_message_debug_within(std::string& out, const IndexSchemaMsg& message, bool pretty,
                                 int budget);
void append_message_debug_within(std::string& out, const VertexTypePairMsg& message, bool pretty,
                                 int budget);

}  // namespace velmoran
