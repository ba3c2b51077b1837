// The structural debug forms of values, written through the same DebugWriter as the message
// debug forms (plain, on one line).
#include <string>
#include <string_view>

#include "common/data_type/array_value.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/geometry_geojson.h"
#include "common/data_type/json_value.h"
#include "common/data_type/uuid_value.h"
#include "common/data_type/value_debug_internal.h"
#include "common/data_type/value_text.h"
#include "common/proto/debug_writer.h"
#include "common/proto/message_debug.h"
#include "common/proto/messages.h"

namespace velmoran {
namespace {

void write_value(DebugWriter& writer, const Value& value);

void write_item(DebugWriter& writer, std::uint8_t value) { writer.number(std::uint64_t{value}); }
void write_item(DebugWriter& writer, std::int32_t value) { writer.number(std::int64_t{value}); }
void write_item(DebugWriter& writer, std::int64_t value) { writer.number(value); }
void write_item(DebugWriter& writer, std::uint32_t value) { writer.number(std::uint64_t{value}); }
void write_item(DebugWriter& writer, std::uint64_t value) { writer.number(value); }
void write_item(DebugWriter& writer, bool value) { writer.boolean(value); }
void write_item(DebugWriter& writer, float value) { writer.float32(value); }
void write_item(DebugWriter& writer, double value) { writer.float64(value); }
void write_item(DebugWriter& writer, const std::string& value) { writer.text(value); }
void write_item(DebugWriter& writer, const Value& value) { write_value(writer, value); }

template <typename T>
void write_list(DebugWriter& writer, const std::vector<T>& elements) {
  writer.begin_list();
  for (const T& element : elements) {
    writer.element();
    write_item(writer, element);
  }
  writer.end_list();
}

// «Name(text)» for the payloads whose debug form is a text of their own.
void write_wrapped(DebugWriter& writer, std::string_view name, std::string_view text) {
  writer.begin_tuple(name);
  writer.word(text);
  writer.end_tuple();
}

void write_vertex_key(DebugWriter& writer, VertexKey key) {
  writer.begin_tuple("VertexKey");
  writer.number(key.id);
  writer.end_tuple();
}

void write_edge_key(DebugWriter& writer, const EdgeKey& key) {
  writer.begin_record("EdgeKey");
  writer.field("src_vertex_key");
  write_vertex_key(writer, key.src_vertex_key);
  writer.field("dst_vertex_key");
  write_vertex_key(writer, key.dst_vertex_key);
  writer.field("combined_ts");
  writer.number(key.combined_ts);
  writer.end_record();
}

void write_vertex(DebugWriter& writer, const Vertex& vertex) {
  writer.begin_record("Vertex");
  writer.field("vid");
  write_vertex_key(writer, vertex.vid);
  writer.field("properties");
  write_list(writer, vertex.properties);
  writer.end_record();
}

void write_edge(DebugWriter& writer, const Edge& edge) {
  writer.begin_record("Edge");
  writer.field("edge_id");
  write_edge_key(writer, edge.edge_id);
  writer.field("properties");
  write_list(writer, edge.properties);
  writer.end_record();
}

void write_path(DebugWriter& writer, const Path& path) {
  writer.begin_record("Path");
  writer.field("source_vertex_id");
  write_vertex_key(writer, path.source_vertex_id);
  writer.field("sub_paths");
  writer.begin_list();
  for (const SubPath& sub_path : path.sub_paths) {
    writer.element();
    writer.begin_record("SubPath");
    writer.field("eid");
    write_edge_key(writer, sub_path.eid);
    writer.field("dst_vid");
    write_vertex_key(writer, sub_path.dst_vid);
    writer.end_record();
  }
  writer.end_list();
  writer.end_record();
}

void write_path_with_property(DebugWriter& writer, const PathWithProperty& path) {
  writer.begin_record("PathWithProperty");
  writer.field("path");
  write_path(writer, path.path);
  writer.field("properties");
  write_list(writer, path.properties);
  writer.end_record();
}

void write_blob(DebugWriter& writer, const BlobValue& blob) {
  if (const auto* inline_blob = std::get_if<InlineBlobValue>(&blob.blob)) {
    writer.begin_tuple("Inline");
    writer.begin_tuple("InlineBlobValue");
    write_list(writer, inline_blob->bytes);
    writer.end_tuple();
    writer.end_tuple();
    return;
  }
  writer.begin_tuple("Locator");
  writer.begin_record("BlobLocator");
  writer.field("guid");
  writer.number(std::get<BlobLocator>(blob.blob).guid);
  writer.end_record();
  writer.end_tuple();
}

template <typename T>
void write_array_value(DebugWriter& writer, const ArrayValue<T>& array) {
  writer.begin_record("ArrayValue");
  writer.field("vals");
  write_list(writer, array.vals);
  writer.end_record();
}

// The payloads written as texts of their own; apart, so that the frames of the recursion
// through nested values hold no strings.
[[gnu::noinline]] void write_text_payload(DebugWriter& writer, const Value& value) {
  std::string text;
  std::string_view name;
  switch (value.kind()) {
    case ValueKind::Uuid:
      name = "UuidValue";
      append_uuid_text(text, value.get<ValueKind::Uuid>().uuid);
      break;
    case ValueKind::Json:
      name = "JsonValue";
      append_json_compact(text, value.get<ValueKind::Json>().document);
      break;
    case ValueKind::Geometry:
      name = "GeometryValue";
      append_geometry_geojson(text, value.get<ValueKind::Geometry>().geometry);
      break;
    case ValueKind::BigDecimal:
      name = "BigDecimalValue";
      append_big_decimal_text(text, value.get<ValueKind::BigDecimal>().decimal);
      break;
    default:
      return;
  }
  write_wrapped(writer, name, text);
}

// The catalog records, in the message debug form.
template <ValueKind K>
[[gnu::noinline]] void write_message_payload(DebugWriter& writer, const Value& value) {
  writer.word(message_debug(value.get<K>(), /*pretty=*/false));
}

void write_payload(DebugWriter& writer, const Value& value) {
  switch (value.kind()) {
    case ValueKind::None:
      return;
    case ValueKind::Byte:
      return write_item(writer, value.get<ValueKind::Byte>());
    case ValueKind::Boolean:
      return write_item(writer, value.get<ValueKind::Boolean>());
    case ValueKind::Int64:
      return write_item(writer, value.get<ValueKind::Int64>());
    case ValueKind::Int32:
      return write_item(writer, value.get<ValueKind::Int32>());
    case ValueKind::UInt64:
      return write_item(writer, value.get<ValueKind::UInt64>());
    case ValueKind::UInt32:
      return write_item(writer, value.get<ValueKind::UInt32>());
    case ValueKind::Float:
      return write_item(writer, value.get<ValueKind::Float>());
    case ValueKind::Double:
      return write_item(writer, value.get<ValueKind::Double>());
    case ValueKind::String:
      return write_item(writer, value.get<ValueKind::String>());
    case ValueKind::Text:
      return write_item(writer, value.get<ValueKind::Text>());
    case ValueKind::Vector:
      return write_list(writer, value.get<ValueKind::Vector>());
    case ValueKind::VertexKey:
      return write_vertex_key(writer, value.get<ValueKind::VertexKey>());
    case ValueKind::Vertex:
      return write_vertex(writer, value.get<ValueKind::Vertex>());
    case ValueKind::EdgeKey:
      return write_edge_key(writer, value.get<ValueKind::EdgeKey>());
    case ValueKind::Edge:
      return write_edge(writer, value.get<ValueKind::Edge>());
    case ValueKind::Path:
      return write_path(writer, value.get<ValueKind::Path>());
    case ValueKind::PathWithProperty:
      return write_path_with_property(writer, value.get<ValueKind::PathWithProperty>());
    case ValueKind::Blob:
      return write_blob(writer, value.get<ValueKind::Blob>());
    case ValueKind::Timestamp:
      return write_item(writer, value.get<ValueKind::Timestamp>());
    case ValueKind::Binary:
      return write_list(writer, value.get<ValueKind::Binary>());
    case ValueKind::Date:
      return write_item(writer, value.get<ValueKind::Date>());
    case ValueKind::Time:
      return write_item(writer, value.get<ValueKind::Time>());
    case ValueKind::DateTime:
      return write_item(writer, value.get<ValueKind::DateTime>());
    case ValueKind::Uuid:
    case ValueKind::Json:
    case ValueKind::Geometry:
    case ValueKind::BigDecimal:
      return write_text_payload(writer, value);
    case ValueKind::ArrayF32:
      return write_array_value(writer, value.get<ValueKind::ArrayF32>());
    case ValueKind::ArrayInt32:
      return write_array_value(writer, value.get<ValueKind::ArrayInt32>());
    case ValueKind::ArrayInt64:
      return write_array_value(writer, value.get<ValueKind::ArrayInt64>());
    case ValueKind::ArrayString:
      writer.begin_tuple("StringArrayValue");
      write_list(writer, value.get<ValueKind::ArrayString>().values);
      writer.end_tuple();
      return;
    case ValueKind::GraphSchema:
      return write_message_payload<ValueKind::GraphSchema>(writer, value);
    case ValueKind::VertexSchema:
      return write_message_payload<ValueKind::VertexSchema>(writer, value);
    case ValueKind::EdgeSchema:
      return write_message_payload<ValueKind::EdgeSchema>(writer, value);
    case ValueKind::IndexSchema:
      return write_message_payload<ValueKind::IndexSchema>(writer, value);
    case ValueKind::VertexTypePair:
      return write_message_payload<ValueKind::VertexTypePair>(writer, value);
  }
}

// «Kind(payload)»; the bare name for None.
void write_value(DebugWriter& writer, const Value& value) {
  if (value.is<ValueKind::None>()) return writer.word(value_kind_name(value.kind()));
  writer.begin_tuple(value_kind_name(value.kind()));
  write_payload(writer, value);
  writer.end_tuple();
}

void write_value_type(DebugWriter& writer, const ValueType& type) {
  const std::string_view name = value_type_kind_name(type.kind());
  switch (type.kind()) {
    case ValueTypeKind::Vector:
      writer.begin_tuple(name);
      if (type.element() != nullptr) write_value_type(writer, *type.element());
      writer.end_tuple();
      return;
    case ValueTypeKind::BigDecimal:
      writer.begin_tuple(name);
      writer.number(std::uint64_t{type.big_decimal_first()});
      writer.element();
      writer.number(std::int64_t{type.big_decimal_second()});
      writer.end_tuple();
      return;
    case ValueTypeKind::Geometry:
      writer.begin_tuple(name);
      writer.number(std::uint64_t{type.geometry_number()});
      writer.end_tuple();
      return;
    default:
      writer.word(name);
      return;
  }
}

template <typename T>
void append_list(std::string& out, const std::vector<T>& elements) {
  DebugWriter writer(out, /*pretty=*/false);
  write_list(writer, elements);
}

}  // namespace

void append_debug_list(std::string& out, const std::vector<float>& elements) {
  append_list(out, elements);
}
void append_debug_list(std::string& out, const std::vector<std::int32_t>& elements) {
  append_list(out, elements);
}
void append_debug_list(std::string& out, const std::vector<std::int64_t>& elements) {
  append_list(out, elements);
}
void append_debug_list(std::string& out, const std::vector<std::string>& elements) {
  append_list(out, elements);
}

void append_debug_blob(std::string& out, const BlobValue& blob) {
  DebugWriter writer(out, /*pretty=*/false);
  write_blob(writer, blob);
}

void append_debug_value(std::string& out, const Value& value) {
  DebugWriter writer(out, /*pretty=*/false);
  write_value(writer, value);
}

std::string debug_value(const Value& value) {
  std::string out;
  append_debug_value(out, value);
  return out;
}

void append_debug_value_type(std::string& out, const ValueType& type) {
  DebugWriter writer(out, /*pretty=*/false);
  write_value_type(writer, type);
}

std::string debug_value_type(const ValueType& type) {
  std::string out;
  append_debug_value_type(out, type);
  return out;
}

}  // namespace velmoran
