/*
 * Renders a DecodeFailure as one line: the fixed prefix, each path entry as "message.field: ",
 * then the description.
 */
#include "common/codec/protobuf_decode_failure.h"

namespace velmoran {

std::string DecodeFailure::text() const {
  std::string text = "failed to decode Protobuf message: ";
  for (const DecodeFailurePathEntry& entry : path_) {
    text.append(entry.message).append(".").append(entry.field).append(": ");
  }
  text.append(description_);
  return text;
}

}  // namespace velmoran
