/*
 * Holds the JSON readers for cell text: lists of values, single values, vertices, edges, paths,
 * paths with properties and edge key lists. Every one ignores its input and fails the same way.
 */
#include "common/data_type/arrow_types/json_cells.h"

namespace velmoran {
namespace {

// The single Unimplemented error that each reader below returns.
ErrorCode not_yet() {
  return ErrorCode::Unimplemented("JSON values in Arrow columns are not read yet");
}

}  // namespace

Result<std::vector<Value>> json_value_list(std::string_view) { return fail(not_yet()); }
Result<Value> json_value(std::string_view) { return fail(not_yet()); }
Result<Vertex> json_vertex(std::string_view) { return fail(not_yet()); }
Result<Edge> json_edge(std::string_view) { return fail(not_yet()); }
Result<Path> json_path(std::string_view) { return fail(not_yet()); }
Result<PathWithProperty> json_path_with_property(std::string_view) { return fail(not_yet()); }
Result<std::vector<EdgeKey>> json_edge_keys(std::string_view) { return fail(not_yet()); }

}  // namespace velmoran
