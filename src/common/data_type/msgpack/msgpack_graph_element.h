// MessagePack readers of the graph elements: records by the field tables of the value model,
// each in map, array or bin form.
#pragma once

#include <vector>

#include "common/codec/msgpack_input.h"
#include "common/data_type/graph_element.h"

namespace velmoran {

// A bare unsigned 64-bit integer (u64 rules), no wrapper on the wire.
MpResult<VertexKey> deserialize_vertex_key_mp(MsgpackInput& input);
// {src_vertex_key, dst_vertex_key, combined_ts}
MpResult<EdgeKey> deserialize_edge_key_mp(MsgpackInput& input);
// {edge_id, properties}
MpResult<Edge> deserialize_edge_mp(MsgpackInput& input);
// {vid, properties}
MpResult<Vertex> deserialize_vertex_mp(MsgpackInput& input);
// {eid, dst_vid}
MpResult<SubPath> deserialize_sub_path_mp(MsgpackInput& input);
// {source_vertex_id, sub_paths}
MpResult<Path> deserialize_path_mp(MsgpackInput& input);
// {path, properties}
MpResult<PathWithProperty> deserialize_path_with_property_mp(MsgpackInput& input);
MpResult<std::vector<SubPath>> deserialize_sub_path_list_mp(MsgpackInput& input);

}  // namespace velmoran
