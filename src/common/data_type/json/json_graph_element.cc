/*
 * Each graph element reader forwards to a generic reader of the value model. Records go to the
 * record reader, which takes the object form or the array form. The vertex key goes to the wrapper
 * reader, so it is read as its bare number.
 */
#include "common/data_type/json/json_graph_element.h"

#include "common/data_type/json/json_value_reader.h"
#include "common/data_type/json/json_value_records_internal.h"

namespace velmoran {

// The key is an unsigned number. A string, a float, null, or 18446744073709551616 (read as a
// float) is refused.
JsonResult<VertexKey> deserialize_vertex_key_json(JsonReader& reader) {
  return read_value_wrapper_json<VertexKey>(reader);
}

JsonResult<EdgeKey> deserialize_edge_key_json(JsonReader& reader) {
  return read_value_record_json<EdgeKey>(reader);
}

JsonResult<Vertex> deserialize_vertex_json(JsonReader& reader) {
  return read_value_record_json<Vertex>(reader);
}

JsonResult<Edge> deserialize_edge_json(JsonReader& reader) {
  return read_value_record_json<Edge>(reader);
}

JsonResult<SubPath> deserialize_sub_path_json(JsonReader& reader) {
  return read_value_record_json<SubPath>(reader);
}

JsonResult<Path> deserialize_path_json(JsonReader& reader) {
  return read_value_record_json<Path>(reader);
}

JsonResult<PathWithProperty> deserialize_path_with_property_json(JsonReader& reader) {
  return read_value_record_json<PathWithProperty>(reader);
}

}  // namespace velmoran
