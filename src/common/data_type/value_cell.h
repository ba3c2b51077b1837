// Table-cell texts: the display form, except that graph elements carry their schema labels,
// edge time stamps are shifted by their schema's epoch, and blobs show their bytes as text.
#pragma once

#include <span>
#include <string>

#include "common/data_type/graph_element.h"
#include "common/data_type/schema_labels.h"
#include "common/data_type/value.h"

namespace velmoran {

void append_value_cell_text(std::string& out, const Value& value, const SchemaLabels& labels);
std::string value_cell_text(const Value& value, const SchemaLabels& labels);

// "[", the elements' cell texts separated by ", ", "]".
std::string vector_cell_text(std::span<const Value> values, const SchemaLabels& labels);
// "_oid: <key>, label: <name or None>"
std::string vertex_label_text(VertexKey key, const SchemaLabels& labels);
// "src: [<label>], dest: [<label>], label: <name or None>, _ts: <ts + epoch>"
std::string labelled_edge_key_text(const EdgeKey& key, const SchemaLabels& labels);
std::string labelled_vertex_text(const Vertex& vertex, const SchemaLabels& labels);
std::string labelled_edge_text(const Edge& edge, const SchemaLabels& labels);
// "Path: [\n    Vertex <label>" then "\n->  Edge   <edge>\n->  Vertex <label>" per step, "\n]".
std::string labelled_path_text(const Path& path, const SchemaLabels& labels);
std::string labelled_path_with_property_text(const PathWithProperty& path,
                                             const SchemaLabels& labels);

}  // namespace velmoran
