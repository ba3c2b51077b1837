/*
 * Decodes graph elements from MessagePack: vertex and edge keys, vertices, edges, paths and paths
 * with properties. VertexKey is a bare unsigned integer, and every other element is a struct that
 * read_record reads from a field table. Nested elements call back into the public deserializers in
 * this file. Property lists go through deserialize_value_list_mp, and their values may themselves
 * be vertices, edges or paths, so decoding can recurse between these readers and the value
 * decoder.
 */
#include "common/data_type/msgpack_graph_element.h"

#include "common/codec/msgpack_list.h"
#include "common/codec/msgpack_record.h"
#include "common/codec/msgpack_scalar.h"
#include "common/data_type/msgpack_value.h"

namespace velmoran {

namespace {

// A byte of a bin is an integer, which a single-field wrapper never takes.
constexpr std::string_view kVertexKeyByte = "tuple struct VertexKey";

// combined_ts is the only numeric field here, so only it has a byte taker; the two vertex keys
// give kVertexKeyByte instead.
const FieldSpec<EdgeKey> kEdgeKeyFields[] = {
    {"src_vertex_key", read_member<&EdgeKey::src_vertex_key, deserialize_vertex_key_mp>, nullptr,
     kVertexKeyByte},
    {"dst_vertex_key", read_member<&EdgeKey::dst_vertex_key, deserialize_vertex_key_mp>, nullptr,
     kVertexKeyByte},
    {"combined_ts", read_member<&EdgeKey::combined_ts, read_number<std::int64_t>>,
     take_byte_member<&EdgeKey::combined_ts>},
};
const RecordSpec<EdgeKey> kEdgeKey{"struct EdgeKey", kEdgeKeyFields};

// properties is a full Value list, so decoding an Edge can re-enter deserialize_value_mp for each
// property.
const FieldSpec<Edge> kEdgeFields[] = {
    {"edge_id", read_member<&Edge::edge_id, deserialize_edge_key_mp>, nullptr, "struct EdgeKey"},
    {"properties", read_member<&Edge::properties, deserialize_value_list_mp>, nullptr,
     "a sequence"},
};
const RecordSpec<Edge> kEdge{"struct Edge", kEdgeFields};

const FieldSpec<Vertex> kVertexFields[] = {
    {"vid", read_member<&Vertex::vid, deserialize_vertex_key_mp>, nullptr, kVertexKeyByte},
    {"properties", read_member<&Vertex::properties, deserialize_value_list_mp>, nullptr,
     "a sequence"},
};
const RecordSpec<Vertex> kVertex{"struct Vertex", kVertexFields};

const FieldSpec<SubPath> kSubPathFields[] = {
    {"eid", read_member<&SubPath::eid, deserialize_edge_key_mp>, nullptr, "struct EdgeKey"},
    {"dst_vid", read_member<&SubPath::dst_vid, deserialize_vertex_key_mp>, nullptr, kVertexKeyByte},
};
const RecordSpec<SubPath> kSubPath{"struct SubPath", kSubPathFields};

// A Path is its source vertex followed by sub-paths, each an edge key plus the vertex it reaches.
const FieldSpec<Path> kPathFields[] = {
    {"source_vertex_id", read_member<&Path::source_vertex_id, deserialize_vertex_key_mp>, nullptr,
     kVertexKeyByte},
    {"sub_paths", read_member<&Path::sub_paths, deserialize_sub_path_list_mp>, nullptr,
     "a sequence"},
};
const RecordSpec<Path> kPath{"struct Path", kPathFields};

// Reuses the Path reader whole, then adds a Value list of properties alongside it.
const FieldSpec<PathWithProperty> kPathWithPropertyFields[] = {
    {"path", read_member<&PathWithProperty::path, deserialize_path_mp>, nullptr, "struct Path"},
    {"properties", read_member<&PathWithProperty::properties, deserialize_value_list_mp>, nullptr,
     "a sequence"},
};
const RecordSpec<PathWithProperty> kPathWithProperty{"struct PathWithProperty",
                                                     kPathWithPropertyFields};

}  // namespace

MpResult<VertexKey> deserialize_vertex_key_mp(MsgpackInput& input) {
  // The wire form is just the uint64 id, with no struct around it; for example, 17 decodes to
  // VertexKey{17}.
  TRY_ASSIGN(const std::uint64_t id, read_number<std::uint64_t>(input));
  return VertexKey{id};
}

MpResult<EdgeKey> deserialize_edge_key_mp(MsgpackInput& input) {
  return read_record(input, kEdgeKey);
}

MpResult<Edge> deserialize_edge_mp(MsgpackInput& input) { return read_record(input, kEdge); }

MpResult<Vertex> deserialize_vertex_mp(MsgpackInput& input) { return read_record(input, kVertex); }

MpResult<SubPath> deserialize_sub_path_mp(MsgpackInput& input) {
  return read_record(input, kSubPath);
}

MpResult<Path> deserialize_path_mp(MsgpackInput& input) { return read_record(input, kPath); }

MpResult<PathWithProperty> deserialize_path_with_property_mp(MsgpackInput& input) {
  return read_record(input, kPathWithProperty);
}

// List reader for Path::sub_paths; a bin offered in its place is refused under the name "struct
// SubPath".
MpResult<std::vector<SubPath>> deserialize_sub_path_list_mp(MsgpackInput& input) {
  return read_list_refusing_bytes<SubPath>(input, deserialize_sub_path_mp, "struct SubPath");
}

}  // namespace velmoran
