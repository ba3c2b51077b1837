/*
 * Readers for graph elements from JSON. Every reader except one hands a constexpr layout of named
 * fields to read_json_record, which reads the record as its layout allows. Vertices, edges and
 * properties-bearing paths are records; a path holds a source vertex id and a list of sub-paths,
 * each an edge id with a destination vertex. A VertexKey is the exception: it is read from a bare
 * number, not from a record.
 */
#include "common/data_type/json_graph_element.h"

#include "common/data_type/json_value_reader.h"

namespace velmoran {

namespace {

// An edge key names both end vertices and a combined timestamp, read in this field order.
constexpr JsonField<EdgeKey> kEdgeKeyFields[] = {
    json_field<&EdgeKey::src_vertex_key>("src_vertex_key"),
    json_field<&EdgeKey::dst_vertex_key>("dst_vertex_key"),
    json_field<&EdgeKey::combined_ts>("combined_ts"),
};
constexpr JsonRecordLayout<EdgeKey> kEdgeKey{"struct EdgeKey", kEdgeKeyFields};

constexpr JsonField<Vertex> kVertexFields[] = {
    json_field<&Vertex::vid>("vid"),
    json_field<&Vertex::properties>("properties"),
};
constexpr JsonRecordLayout<Vertex> kVertex{"struct Vertex", kVertexFields};

constexpr JsonField<Edge> kEdgeFields[] = {
    json_field<&Edge::edge_id>("edge_id"),
    json_field<&Edge::properties>("properties"),
};
constexpr JsonRecordLayout<Edge> kEdge{"struct Edge", kEdgeFields};

constexpr JsonField<SubPath> kSubPathFields[] = {
    json_field<&SubPath::eid>("eid"),
    json_field<&SubPath::dst_vid>("dst_vid"),
};
constexpr JsonRecordLayout<SubPath> kSubPath{"struct SubPath", kSubPathFields};

constexpr JsonField<Path> kPathFields[] = {
    json_field<&Path::source_vertex_id>("source_vertex_id"),
    json_field<&Path::sub_paths>("sub_paths"),
};
constexpr JsonRecordLayout<Path> kPath{"struct Path", kPathFields};

constexpr JsonField<PathWithProperty> kPathWithPropertyFields[] = {
    json_field<&PathWithProperty::path>("path"),
    json_field<&PathWithProperty::properties>("properties"),
};
constexpr JsonRecordLayout<PathWithProperty> kPathWithProperty{"struct PathWithProperty",
                                                               kPathWithPropertyFields};

}  // namespace

JsonResult<VertexKey> deserialize_vertex_key_json(JsonReader& reader) {
  // The key is a plain unsigned 64-bit number in the JSON, not an object with an id field; a
  // number out of that range fails here.
  TRY_ASSIGN(const std::uint64_t id, read_json_number<std::uint64_t>(reader));
  return VertexKey{id};
}

JsonResult<EdgeKey> deserialize_edge_key_json(JsonReader& reader) {
  // Read through its layout, so the source vertex, destination vertex and combined timestamp come
  // from named fields.
  return read_json_record(reader, kEdgeKey);
}

JsonResult<Vertex> deserialize_vertex_json(JsonReader& reader) {
  return read_json_record(reader, kVertex);
}

JsonResult<Edge> deserialize_edge_json(JsonReader& reader) {
  return read_json_record(reader, kEdge);
}

JsonResult<SubPath> deserialize_sub_path_json(JsonReader& reader) {
  return read_json_record(reader, kSubPath);
}

JsonResult<Path> deserialize_path_json(JsonReader& reader) {
  // The sub-path list is read as a field of the record, each element through the sub-path layout.
  return read_json_record(reader, kPath);
}

JsonResult<PathWithProperty> deserialize_path_with_property_json(JsonReader& reader) {
  return read_json_record(reader, kPathWithProperty);
}

}  // namespace velmoran
