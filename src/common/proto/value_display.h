// The display forms of protobuf values and graph elements: what a result table shows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/proto/messages_common.h"
#include "common/text/float_text.h"
#include "common/text/integer_text.h"

namespace velmoran {

// The text of a value in a table cell: "None" for the unset oneof; texts unchanged (bytes
// that are not UTF-8 shown with U+FFFD); numbers in decimal; arrays, vertices, edges and paths
// spelled out; catalog records in their pretty debug form.
std::string value_msg_display(const ValueMsg& value);
void append_value_msg_display(std::string& out, const ValueMsg& value);

// The display forms of the scalar payloads, the ones append_value_msg_display writes for them.
inline void append_scalar_display(std::string& out, bool value) { out += value ? "true" : "false"; }
void append_scalar_display(std::string& out, std::string_view bytes);
inline void append_scalar_display(std::string& out, float value) {
  append_float_display(out, value);
}
inline void append_scalar_display(std::string& out, double value) {
  append_float_display(out, value);
}
inline void append_scalar_display(std::string& out, std::int32_t value) {
  append_integer(out, value);
}
inline void append_scalar_display(std::string& out, std::int64_t value) {
  append_integer(out, value);
}
inline void append_scalar_display(std::string& out, std::uint64_t value) {
  append_integer(out, value);
}
inline void append_scalar_display(std::string& out, std::uint32_t value) {
  append_integer(out, value);
}

// The display forms of `values` joined with ", ".
std::string join_value_msgs(std::span<const ValueMsg> values);

// «id: 1, label: a»
std::string vid_msg_display(const VidMsg& vid);
// «src: [id: 1, label: a], dest: [id: 2, label: b], label: e, _ts: 5»; "None" for a missing end.
std::string eid_msg_display(const EidMsg& eid);
// «    Vertex id: 1, label: a», then two lines per step: «->  Edge   …» and «->  Vertex …».
std::string path_msg_display(const PathMsg& path);

}  // namespace velmoran
