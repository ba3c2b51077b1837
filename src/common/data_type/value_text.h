// The display forms of values (what tables and lists show) and their debug forms (used only
// inside error messages). Each text is built whole before it is handed on.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/data_type/graph_element.h"
#include "common/data_type/value.h"
#include "common/data_type/value_type.h"

namespace velmoran {

void append_display_value(std::string& out, const Value& value);
std::string display_value(const Value& value);

// Pieces of the display of the scalar kinds, shared with the readers that show such values
// straight from their bytes (integers show with append_integer, floats with
// append_float_display, texts as they are).
inline constexpr std::string_view kNullDisplay = "null";  // None, and Binary
void append_display_boolean(std::string& out, bool value);
// The payload of Timestamp, Date, Time or DateTime, in that kind's format.
void append_display_time(std::string& out, ValueKind kind, std::int64_t micros);

// The display forms separated by ", "; empty for an empty list.
void append_join_values(std::string& out, std::span<const Value> values);
std::string join_values(std::span<const Value> values);

// "id: 10827779404105527353, partition_id: 17, type_id: 300"
void append_display_vertex_key(std::string& out, VertexKey key);
// "src: [<key>], dest: [<key>], type_id: N, _ts: M"
void append_display_edge_key(std::string& out, const EdgeKey& key);
// "vid: [<key>], properties: [<values>]"
void append_display_vertex(std::string& out, const Vertex& vertex);
// "eid: [<edge key>], properties: [<values>]"
void append_display_edge(std::string& out, const Edge& edge);
// "    vertex <key>" then "\n->  Edge   <edge key>\n->  Vertex <key>" per step, no frame.
void append_display_path(std::string& out, const Path& path);
// "PathWithProperty: [\npath: [\n<path>\n], \n properties: <values>\n]"
void append_display_path_with_property(std::string& out, const PathWithProperty& path);

// "None", or the kind name with the payload's structural debug form in parentheses.
void append_debug_value(std::string& out, const Value& value);
std::string debug_value(const Value& value);

// «Inline(InlineBlobValue([104, 105]))», «Locator(BlobLocator { guid: 7 })».
void append_debug_blob(std::string& out, const BlobValue& blob);

// The kind name; "Vector(<element>)", "BigDecimal(a, b)", "Geometry(n)" for the kinds with
// a payload.
void append_debug_value_type(std::string& out, const ValueType& type);
std::string debug_value_type(const ValueType& type);

}  // namespace velmoran
