// Whole JSON texts decoded into the value model: one value of the target type, and nothing
// but whitespace after it ("trailing characters" otherwise). Each decode has its own nesting
// budget; the failure is the reader's error, unchanged.
#pragma once

#include <string_view>
#include <vector>

#include "common/codec/json_reader.h"
#include "common/data_type/graph_element.h"
#include "common/data_type/value.h"

namespace velmoran {

// One instance per target: Value (text), std::vector<Value> (text and bytes), Vertex, Edge,
// Path, PathWithProperty and std::vector<EdgeKey> (text).
template <typename T>
JsonResult<T> decode_json_text(std::string_view input, JsonForm form);

extern template JsonResult<Value> decode_json_text(std::string_view, JsonForm);
extern template JsonResult<std::vector<Value>> decode_json_text(std::string_view, JsonForm);
extern template JsonResult<Vertex> decode_json_text(std::string_view, JsonForm);
extern template JsonResult<Edge> decode_json_text(std::string_view, JsonForm);
extern template JsonResult<Path> decode_json_text(std::string_view, JsonForm);
extern template JsonResult<PathWithProperty> decode_json_text(std::string_view, JsonForm);
extern template JsonResult<std::vector<EdgeKey>> decode_json_text(std::string_view, JsonForm);

}  // namespace velmoran
