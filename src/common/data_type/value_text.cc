/*
 * Builds the display text of a Value, which is what tables and lists show. append_display_value
 * picks a writer by kind. Vectors, vertex and edge properties, and path-with-property lists
 * recurse back into it through append_join_values. Paths and lists stop adding elements once
 * cell_text_full reports the output full. Each public function appends to a caller's string, and
 * the string-returning forms wrap an empty one.
 */
#include "common/data_type/value_text.h"

#include <fmt/format.h>

#include <iterator>

#include "common/data_type/array_value.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/geometry_geojson.h"
#include "common/data_type/json_value.h"
#include "common/data_type/packed_keys.h"
#include "common/data_type/timestamp.h"
#include "common/data_type/uuid_value.h"
#include "common/data_type/value_debug_internal.h"
#include "common/proto/message_debug.h"
#include "common/proto/messages.h"
#include "common/text/float_text.h"
#include "common/text/integer_text.h"
#include "common/text/row_text_bound.h"

namespace velmoran {
namespace {

// Nested vectors recurse through append_join_values. The closing bracket is written even when the
// list stopped early at the length bound.
void append_display_vector(std::string& out, std::span<const Value> values) {
  out.push_back('[');
  append_join_values(out, values);
  out.push_back(']');
}

}  // namespace

// Every kind has its own case and there is no default. None and Binary both show as null. A Blob
// shows one fixed text whether it is inline or a locator. Array kinds reuse their debug list form,
// and schema messages reuse their message debug form.
void append_display_value(std::string& out, const Value& value) {
  switch (value.kind()) {
    case ValueKind::None:
    case ValueKind::Binary:
      out.append(kNullDisplay);
      return;
    case ValueKind::Byte:
      return append_integer(out, value.get<ValueKind::Byte>());
    case ValueKind::Boolean:
      return append_display_boolean(out, value.get<ValueKind::Boolean>());
    case ValueKind::Int64:
      return append_integer(out, value.get<ValueKind::Int64>());
    case ValueKind::Int32:
      return append_integer(out, value.get<ValueKind::Int32>());
    case ValueKind::UInt64:
      return append_integer(out, value.get<ValueKind::UInt64>());
    case ValueKind::UInt32:
      return append_integer(out, value.get<ValueKind::UInt32>());
    case ValueKind::Float:
      return append_float_display(out, value.get<ValueKind::Float>());
    case ValueKind::Double:
      return append_float_display(out, value.get<ValueKind::Double>());
    case ValueKind::String:
      // The text goes through append_cell_text; the tests expect quotes and newlines in a short
      // string to come out unchanged.
      return append_cell_text(out, value.get<ValueKind::String>());
    case ValueKind::Text:
      return append_cell_text(out, value.get<ValueKind::Text>());
    case ValueKind::Vector:
      return append_display_vector(out, value.get<ValueKind::Vector>());
    case ValueKind::VertexKey:
      return append_display_vertex_key(out, value.get<ValueKind::VertexKey>());
    case ValueKind::Vertex:
      return append_display_vertex(out, value.get<ValueKind::Vertex>());
    case ValueKind::EdgeKey:
      return append_display_edge_key(out, value.get<ValueKind::EdgeKey>());
    case ValueKind::Edge:
      return append_display_edge(out, value.get<ValueKind::Edge>());
    case ValueKind::Path:
      return append_display_path(out, value.get<ValueKind::Path>());
    case ValueKind::PathWithProperty:
      return append_display_path_with_property(out, value.get<ValueKind::PathWithProperty>());
    case ValueKind::Uuid:
      return append_uuid_text(out, value.get<ValueKind::Uuid>().uuid);
    case ValueKind::Blob:
      out.append("<inplace blob value>");
      return;
    case ValueKind::Timestamp:
      // The kind is passed along so that one integer payload can be formatted as a timestamp,
      // date, time or date-time.
      return append_display_time(out, ValueKind::Timestamp, value.get<ValueKind::Timestamp>());
    case ValueKind::Date:
      return append_display_time(out, ValueKind::Date, value.get<ValueKind::Date>());
    case ValueKind::Time:
      return append_display_time(out, ValueKind::Time, value.get<ValueKind::Time>());
    case ValueKind::DateTime:
      return append_display_time(out, ValueKind::DateTime, value.get<ValueKind::DateTime>());
    case ValueKind::Json:
      return append_cell_text(out, value.get<ValueKind::Json>().text);
    case ValueKind::Geometry:
      return append_geometry_geojson(out, value.get<ValueKind::Geometry>().geometry);
    case ValueKind::ArrayF32:
      return append_debug_list(out, value.get<ValueKind::ArrayF32>().vals);
    case ValueKind::ArrayInt32:
      return append_debug_list(out, value.get<ValueKind::ArrayInt32>().vals);
    case ValueKind::ArrayInt64:
      return append_debug_list(out, value.get<ValueKind::ArrayInt64>().vals);
    case ValueKind::ArrayString:
      // The string array's elements are in the `values` member, not in `vals` as in the other
      // arrays.
      return append_debug_list(out, value.get<ValueKind::ArrayString>().values);
    case ValueKind::GraphSchema:
      // The true flag gives the indented, multi-line form that the catalog-record display test
      // expects.
      return append_message_debug(out, value.get<ValueKind::GraphSchema>(), true);
    case ValueKind::VertexSchema:
      return append_message_debug(out, value.get<ValueKind::VertexSchema>(), true);
    case ValueKind::EdgeSchema:
      return append_message_debug(out, value.get<ValueKind::EdgeSchema>(), true);
    case ValueKind::IndexSchema:
      return append_message_debug(out, value.get<ValueKind::IndexSchema>(), true);
    case ValueKind::VertexTypePair:
      return append_message_debug(out, value.get<ValueKind::VertexTypePair>(), true);
    case ValueKind::BigDecimal:
      return append_big_decimal_text(out, value.get<ValueKind::BigDecimal>().decimal);
  }
}

void append_display_boolean(std::string& out, bool value) { out.append(value ? "true" : "false"); }

// Timestamp, and any other kind passed in, falls to the default branch and gets the timestamp
// format.
void append_display_time(std::string& out, ValueKind kind, std::int64_t micros) {
  switch (kind) {
    case ValueKind::Date:
      return append_time_value(out, micros, TimeFormat::Date);
    case ValueKind::Time:
      return append_time_value(out, micros, TimeFormat::Time);
    case ValueKind::DateTime:
      return append_time_value(out, micros, TimeFormat::DateTime);
    default:
      return append_time_value(out, micros, TimeFormat::Timestamp);
  }
}

std::string display_value(const Value& value) {
  std::string out;
  append_display_value(out, value);
  return out;
}

// Lists stop at cell_text_full: no table shows a text that long.
void append_join_values(std::string& out, std::span<const Value> values) {
  // The bound is checked before each element, so an element that was started is always written
  // whole and the text can run past the bound. If out is already full on entry, nothing is added.
  for (std::size_t i = 0; i < values.size() && !cell_text_full(out); ++i) {
    // The separator goes only between elements, so an empty list adds nothing.
    if (i > 0) out.append(", ");
    append_display_value(out, values[i]);
  }
}

std::string join_values(std::span<const Value> values) {
  std::string out;
  append_join_values(out, values);
  return out;
}

// Only the raw id is stored; the partition and type are derived from it by vertex_partition_id and
// vertex_type_id.
void append_display_vertex_key(std::string& out, VertexKey key) {
  fmt::format_to(std::back_inserter(out), "id: {}, partition_id: {}, type_id: {}", key.id,
                 vertex_partition_id(key), vertex_type_id(key));
}

void append_display_edge_key(std::string& out, const EdgeKey& key) {
  out.append("src: [");
  append_display_vertex_key(out, key.src_vertex_key);
  out.append("], dest: [");
  append_display_vertex_key(out, key.dst_vertex_key);
  // The type and the timestamp are both split out of combined_ts, which the edge key stores as one
  // integer.
  fmt::format_to(std::back_inserter(out), "], type_id: {}, _ts: {}", edge_type_id(key.combined_ts),
                 edge_timestamp(key.combined_ts));
}

void append_display_vertex(std::string& out, const Vertex& vertex) {
  out.append("vid: [");
  append_display_vertex_key(out, vertex.vid);
  out.append("], properties: [");
  // The properties go through the length-bounded join, inside the brackets written around them
  // here.
  append_join_values(out, vertex.properties);
  out.push_back(']');
}

void append_display_edge(std::string& out, const Edge& edge) {
  out.append("eid: [");
  append_display_edge_key(out, edge.edge_id);
  out.append("], properties: [");
  append_join_values(out, edge.properties);
  out.push_back(']');
}

// There is no leading frame or trailing newline. The bound is checked before each step, so a step
// that is started is written in full.
void append_display_path(std::string& out, const Path& path) {
  out.append("    vertex ");
  append_display_vertex_key(out, path.source_vertex_id);
  for (const SubPath& step : path.sub_paths) {
    if (cell_text_full(out)) return;
    out.append("\n->  Edge   ");
    append_display_edge_key(out, step.eid);
    out.append("\n->  Vertex ");
    append_display_vertex_key(out, step.dst_vid);
  }
}

void append_display_path_with_property(std::string& out, const PathWithProperty& path) {
  out.append("PathWithProperty: [\npath: [\n");
  append_display_path(out, path.path);
  out.append("\n], \n properties: ");
  // Unlike the vertex and edge forms, these properties get no brackets.
  append_join_values(out, path.properties);
  out.append("\n]");
}

}  // namespace velmoran
