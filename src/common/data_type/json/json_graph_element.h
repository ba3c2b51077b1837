// JSON readers of the graph elements: records in the object form keyed by field name or in
// the array form of their fields in order. A vertex key is its bare number.
#pragma once

#include "common/codec/json_record.h"
#include "common/data_type/graph_element.h"

namespace velmoran {

JsonResult<VertexKey> deserialize_vertex_key_json(JsonReader& reader);
JsonResult<EdgeKey> deserialize_edge_key_json(JsonReader& reader);
JsonResult<Vertex> deserialize_vertex_json(JsonReader& reader);
JsonResult<Edge> deserialize_edge_json(JsonReader& reader);
JsonResult<SubPath> deserialize_sub_path_json(JsonReader& reader);
JsonResult<Path> deserialize_path_json(JsonReader& reader);
JsonResult<PathWithProperty> deserialize_path_with_property_json(JsonReader& reader);

VELMORAN_JSON_READ_OF(VertexKey, deserialize_vertex_key_json);
VELMORAN_JSON_READ_OF(EdgeKey, deserialize_edge_key_json);
VELMORAN_JSON_READ_OF(Vertex, deserialize_vertex_json);
VELMORAN_JSON_READ_OF(Edge, deserialize_edge_json);
VELMORAN_JSON_READ_OF(SubPath, deserialize_sub_path_json);
VELMORAN_JSON_READ_OF(Path, deserialize_path_json);
VELMORAN_JSON_READ_OF(PathWithProperty, deserialize_path_with_property_json);

}  // namespace velmoran
