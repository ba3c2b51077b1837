// The structural debug forms: records as "Name { field: value, ... }", one-field wrappers as
// "Name(field)", lists as "[a, b]".
#include <fmt/format.h>

#include <iterator>

#include "common/data_type/array_value.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/geometry_geojson.h"
#include "common/data_type/json_value.h"
#include "common/data_type/uuid_value.h"
#include "common/data_type/value_debug_internal.h"
#include "common/data_type/value_text.h"
#include "common/proto/message_debug.h"
#include "common/proto/messages.h"
#include "common/text/debug_escape.h"
#include "common/text/float_text.h"

namespace velmoran {
namespace {

template <typename Integer>
void debug_element(std::string& out, Integer value) {
  fmt::format_to(std::back_inserter(out), "{}", value);
}
void debug_element(std::string& out, float value) { append_float_debug(out, value); }
void debug_element(std::string& out, const std::string& value) { append_debug_quoted(out, value); }
void debug_element(std::string& out, const Value& value) { append_debug_value(out, value); }

template <typename T>
void debug_list(std::string& out, const std::vector<T>& elements) {
  out.push_back('[');
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out.append(", ");
    debug_element(out, elements[i]);
  }
  out.push_back(']');
}

void debug_vertex_key(std::string& out, VertexKey key) {
  fmt::format_to(std::back_inserter(out), "VertexKey({})", key.id);
}

void debug_edge_key(std::string& out, const EdgeKey& key) {
  out.append("EdgeKey { src_vertex_key: ");
  debug_vertex_key(out, key.src_vertex_key);
  out.append(", dst_vertex_key: ");
  debug_vertex_key(out, key.dst_vertex_key);
  fmt::format_to(std::back_inserter(out), ", combined_ts: {} }}", key.combined_ts);
}

void debug_vertex(std::string& out, const Vertex& vertex) {
  out.append("Vertex { vid: ");
  debug_vertex_key(out, vertex.vid);
  out.append(", properties: ");
  debug_list(out, vertex.properties);
  out.append(" }");
}

void debug_edge(std::string& out, const Edge& edge) {
  out.append("Edge { edge_id: ");
  debug_edge_key(out, edge.edge_id);
  out.append(", properties: ");
  debug_list(out, edge.properties);
  out.append(" }");
}

void debug_path(std::string& out, const Path& path) {
  out.append("Path { source_vertex_id: ");
  debug_vertex_key(out, path.source_vertex_id);
  out.append(", sub_paths: [");
  for (std::size_t i = 0; i < path.sub_paths.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append("SubPath { eid: ");
    debug_edge_key(out, path.sub_paths[i].eid);
    out.append(", dst_vid: ");
    debug_vertex_key(out, path.sub_paths[i].dst_vid);
    out.append(" }");
  }
  out.append("] }");
}

void debug_path_with_property(std::string& out, const PathWithProperty& path) {
  out.append("PathWithProperty { path: ");
  debug_path(out, path.path);
  out.append(", properties: ");
  debug_list(out, path.properties);
  out.append(" }");
}

}  // namespace

void append_debug_list(std::string& out, const std::vector<float>& elements) {
  debug_list(out, elements);
}
void append_debug_list(std::string& out, const std::vector<std::int32_t>& elements) {
  debug_list(out, elements);
}
void append_debug_list(std::string& out, const std::vector<std::int64_t>& elements) {
  debug_list(out, elements);
}
void append_debug_list(std::string& out, const std::vector<std::string>& elements) {
  debug_list(out, elements);
}

void append_debug_blob(std::string& out, const BlobValue& blob) {
  if (const auto* inline_blob = std::get_if<InlineBlobValue>(&blob.blob)) {
    out.append("Inline(InlineBlobValue(");
    debug_list(out, inline_blob->bytes);
    out.append("))");
  } else {
    fmt::format_to(std::back_inserter(out), "Locator(BlobLocator {{ guid: {} }})",
                   std::get<BlobLocator>(blob.blob).guid);
  }
}

namespace {

template <typename T>
void debug_array_value(std::string& out, const ArrayValue<T>& array) {
  out.append("ArrayValue { vals: ");
  debug_list(out, array.vals);
  out.append(" }");
}

void debug_payload(std::string& out, const Value& value) {
  switch (value.kind()) {
    case ValueKind::None:
      return;
    case ValueKind::Byte:
      return debug_element(out, value.get<ValueKind::Byte>());
    case ValueKind::Boolean:
      out.append(value.get<ValueKind::Boolean>() ? "true" : "false");
      return;
    case ValueKind::Int64:
      return debug_element(out, value.get<ValueKind::Int64>());
    case ValueKind::Int32:
      return debug_element(out, value.get<ValueKind::Int32>());
    case ValueKind::UInt64:
      return debug_element(out, value.get<ValueKind::UInt64>());
    case ValueKind::UInt32:
      return debug_element(out, value.get<ValueKind::UInt32>());
    case ValueKind::Float:
      return append_float_debug(out, value.get<ValueKind::Float>());
    case ValueKind::Double:
      return append_float_debug(out, value.get<ValueKind::Double>());
    case ValueKind::String:
      return append_debug_quoted(out, value.get<ValueKind::String>());
    case ValueKind::Text:
      return append_debug_quoted(out, value.get<ValueKind::Text>());
    case ValueKind::Vector:
      return debug_list(out, value.get<ValueKind::Vector>());
    case ValueKind::VertexKey:
      return debug_vertex_key(out, value.get<ValueKind::VertexKey>());
    case ValueKind::Vertex:
      return debug_vertex(out, value.get<ValueKind::Vertex>());
    case ValueKind::EdgeKey:
      return debug_edge_key(out, value.get<ValueKind::EdgeKey>());
    case ValueKind::Edge:
      return debug_edge(out, value.get<ValueKind::Edge>());
    case ValueKind::Path:
      return debug_path(out, value.get<ValueKind::Path>());
    case ValueKind::PathWithProperty:
      return debug_path_with_property(out, value.get<ValueKind::PathWithProperty>());
    case ValueKind::Uuid:
      out.append("UuidValue(");
      append_uuid_text(out, value.get<ValueKind::Uuid>().uuid);
      out.push_back(')');
      return;
    case ValueKind::Blob:
      return append_debug_blob(out, value.get<ValueKind::Blob>());
    case ValueKind::Timestamp:
      return debug_element(out, value.get<ValueKind::Timestamp>());
    case ValueKind::Binary:
      return debug_list(out, value.get<ValueKind::Binary>());
    case ValueKind::Date:
      return debug_element(out, value.get<ValueKind::Date>());
    case ValueKind::Time:
      return debug_element(out, value.get<ValueKind::Time>());
    case ValueKind::DateTime:
      return debug_element(out, value.get<ValueKind::DateTime>());
    case ValueKind::Json:
      out.append("JsonValue(");
      append_json_compact(out, value.get<ValueKind::Json>().document);
      out.push_back(')');
      return;
    case ValueKind::Geometry:
      out.append("GeometryValue(");
      append_geometry_geojson(out, value.get<ValueKind::Geometry>().geometry);
      out.push_back(')');
      return;
    case ValueKind::ArrayF32:
      return debug_array_value(out, value.get<ValueKind::ArrayF32>());
    case ValueKind::ArrayInt32:
      return debug_array_value(out, value.get<ValueKind::ArrayInt32>());
    case ValueKind::ArrayInt64:
      return debug_array_value(out, value.get<ValueKind::ArrayInt64>());
    case ValueKind::ArrayString:
      out.append("StringArrayValue(");
      debug_list(out, value.get<ValueKind::ArrayString>().values);
      out.push_back(')');
      return;
    case ValueKind::GraphSchema:
      return append_message_debug(out, value.get<ValueKind::GraphSchema>(), false);
    case ValueKind::VertexSchema:
      return append_message_debug(out, value.get<ValueKind::VertexSchema>(), false);
    case ValueKind::EdgeSchema:
      return append_message_debug(out, value.get<ValueKind::EdgeSchema>(), false);
    case ValueKind::IndexSchema:
      return append_message_debug(out, value.get<ValueKind::IndexSchema>(), false);
    case ValueKind::VertexTypePair:
      return append_message_debug(out, value.get<ValueKind::VertexTypePair>(), false);
    case ValueKind::BigDecimal:
      out.append("BigDecimalValue(");
      append_big_decimal_text(out, value.get<ValueKind::BigDecimal>().decimal);
      out.push_back(')');
      return;
  }
}

}  // namespace

void append_debug_value(std::string& out, const Value& value) {
  out.append(value_kind_name(value.kind()));
  if (value.is<ValueKind::None>()) return;
  out.push_back('(');
  debug_payload(out, value);
  out.push_back(')');
}

std::string debug_value(const Value& value) {
  std::string out;
  append_debug_value(out, value);
  return out;
}

void append_debug_value_type(std::string& out, const ValueType& type) {
  out.append(value_type_kind_name(type.kind()));
  switch (type.kind()) {
    case ValueTypeKind::Vector:
      out.push_back('(');
      if (type.element() != nullptr) append_debug_value_type(out, *type.element());
      out.push_back(')');
      return;
    case ValueTypeKind::BigDecimal:
      fmt::format_to(std::back_inserter(out), "({}, {})", type.big_decimal_first(),
                     type.big_decimal_second());
      return;
    case ValueTypeKind::Geometry:
      fmt::format_to(std::back_inserter(out), "({})", type.geometry_number());
      return;
    default:
      return;
  }
}

std::string debug_value_type(const ValueType& type) {
  std::string out;
  append_debug_value_type(out, type);
  return out;
}

}  // namespace velmoran
