// The debug forms of the messages of the package `common`: plain (one line) and pretty (one
// field per line, indented). Catalog records reach the operator in the pretty form.
#pragma once

#include <string>

#include "common/proto/messages_common.h"

namespace velmoran {

// Appends the debug form of one message to `out`. Messages nested deeper than
// kPrintNestingLimit below it print as "...".
void append_message_debug(std::string& out, const VidMsg& message, bool pretty);
void append_message_debug(std::string& out, const EidMsg& message, bool pretty);
void append_message_debug(std::string& out, const VertexMsg& message, bool pretty);
void append_message_debug(std::string& out, const EdgeMsg& message, bool pretty);
void append_message_debug(std::string& out, const SubPathMsg& message, bool pretty);
void append_message_debug(std::string& out, const PathMsg& message, bool pretty);
void append_message_debug(std::string& out, const PathWithProMsg& message, bool pretty);
void append_message_debug(std::string& out, const ArrayMsg& message, bool pretty);
void append_message_debug(std::string& out, const ValueMsg& message, bool pretty);
void append_message_debug(std::string& out, const GraphMsg& message, bool pretty);
void append_message_debug(std::string& out, const PropertyMsg& message, bool pretty);
void append_message_debug(std::string& out, const VertexSchemaMsg& message, bool pretty);
void append_message_debug(std::string& out, const EdgeSchemaMsg& message, bool pretty);
void append_message_debug(std::string& out, const IndexSchemaMsg& message, bool pretty);
void append_message_debug(std::string& out, const IndexPropertyMsg& message, bool pretty);
void append_message_debug(std::string& out, const VertexTypePairMsg& message, bool pretty);
void append_message_debug(std::string& out, const PartitionSchemaMsg& message, bool pretty);

// The debug form of one message, as a text of its own.
template <typename Message>
std::string message_debug(const Message& message, bool pretty) {
  std::string out;
  append_message_debug(out, message, pretty);
  return out;
}

// The debug form of one variant of `Object`: «ValueI64(5)»; "None" for the unset oneof.
void append_value_object_debug(std::string& out, const Object& object, bool pretty);
std::string value_object_debug(const Object& object, bool pretty);

}  // namespace velmoran
