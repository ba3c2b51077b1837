// The debug forms of the messages of the package `common`: plain (one line) and pretty (one
// field per line, indented). Catalog records reach the operator in the pretty form.
#pragma once

#include <string>

#include "common/proto/catalog_fields.h"
#include "common/proto/messages_common.h"

namespace velmoran {

// Appends the debug form of one message to `out`, however deep it nests.
#define VELMORAN_DECLARE_DEBUG(message) \
  void append_message_debug(std::string& out, const message& msg, bool pretty);
VELMORAN_CATALOG_MESSAGES(VELMORAN_DECLARE_DEBUG)
#undef VELMORAN_DECLARE_DEBUG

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
