// The graph elements of the value model. Each owns its keys, sub-paths and property lists.
// A property list holds the element's property values by position, without their names.
#pragma once

#include <cstdint>
#include <vector>

#include "common/data_type/value.h"

namespace velmoran {

// The identity of an edge; `combined_ts` packs the edge type id and time stamp
// (see packed_keys.h).
struct EdgeKey {
  VertexKey src_vertex_key;
  VertexKey dst_vertex_key;
  std::int64_t combined_ts = 0;
  friend bool operator==(const EdgeKey&, const EdgeKey&) = default;
};

struct Vertex {
  VertexKey vid;
  std::vector<Value> properties;
};

struct Edge {
  EdgeKey edge_id;
  std::vector<Value> properties;
};

// One step of a path: the edge taken and the vertex reached.
struct SubPath {
  EdgeKey eid;
  VertexKey dst_vid;
  friend bool operator==(const SubPath&, const SubPath&) = default;
};

struct Path {
  VertexKey source_vertex_id;
  std::vector<SubPath> sub_paths;  // in walking order, possibly empty
  friend bool operator==(const Path&, const Path&) = default;
};

struct PathWithProperty {
  Path path;
  std::vector<Value> properties;
};

// Deep copies (the property lists are values, which copy only explicitly).
Vertex clone_vertex(const Vertex& vertex);
Edge clone_edge(const Edge& edge);
PathWithProperty clone_path_with_property(const PathWithProperty& path);

}  // namespace velmoran
