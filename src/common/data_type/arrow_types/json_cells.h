// The JSON texts and bytes that Arrow result columns carry, read into the value model.
// Failures are ValueTransformError with the JSON reader's text.
#pragma once

#include <string_view>
#include <vector>

#include "common/data_type/graph_element.h"
#include "common/data_type/value.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

Result<std::vector<Value>> json_value_list(std::string_view text);
// One Value of any variant, the schema variants included.
Result<Value> json_value(std::string_view text);
Result<Vertex> json_vertex(std::string_view text);
Result<Edge> json_edge(std::string_view text);
Result<Path> json_path(std::string_view text);
Result<PathWithProperty> json_path_with_property(std::string_view text);
Result<std::vector<EdgeKey>> json_edge_keys(std::string_view text);

}  // namespace velmoran
