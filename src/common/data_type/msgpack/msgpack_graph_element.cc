/*
 * Each graph-element reader forwards to the shared value-record machinery. VertexKey goes through
 * the wrapper reader, the record types through read_value_record_mp with their field tables, and
 * the sub-path list through the generic MsgpackReadOf reader.
 */
#include "common/data_type/msgpack/msgpack_graph_element.h"

#include "common/data_type/msgpack/msgpack_value_records_internal.h"

namespace velmoran {

MpResult<VertexKey> deserialize_vertex_key_mp(MsgpackInput& input) {
  return read_value_wrapper_mp<VertexKey>(input);
}

MpResult<EdgeKey> deserialize_edge_key_mp(MsgpackInput& input) {
  return read_value_record_mp<EdgeKey>(input);
}

MpResult<Edge> deserialize_edge_mp(MsgpackInput& input) {
  return read_value_record_mp<Edge>(input);
}

MpResult<Vertex> deserialize_vertex_mp(MsgpackInput& input) {
  return read_value_record_mp<Vertex>(input);
}

MpResult<SubPath> deserialize_sub_path_mp(MsgpackInput& input) {
  return read_value_record_mp<SubPath>(input);
}

MpResult<Path> deserialize_path_mp(MsgpackInput& input) {
  return read_value_record_mp<Path>(input);
}

MpResult<PathWithProperty> deserialize_path_with_property_mp(MsgpackInput& input) {
  return read_value_record_mp<PathWithProperty>(input);
}

// Uses the generic list reader, so its element reads and errors follow the SubPath record reader.
MpResult<std::vector<SubPath>> deserialize_sub_path_list_mp(MsgpackInput& input) {
  return MsgpackReadOf<std::vector<SubPath>>::read(input);
}

}  // namespace velmoran
