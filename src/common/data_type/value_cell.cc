/*
 * Builds the text of a value for a table cell. append_value_cell_text dispatches on the value's
 * kind. Vertex keys, vertices, edge keys, edges, paths and paths with properties show labels found
 * in SchemaLabels, and vectors recurse element by element. Blobs show their bytes as text, and
 * every other kind falls back to append_display_value. Vector elements and path steps check
 * cell_text_full between items, so a long result stops soon after the cap. Each public *_text
 * function starts an empty string and calls the matching append helper.
 */
#include "common/data_type/value_cell.h"

#include <fmt/format.h>

#include <iterator>
#include <string_view>

#include "common/data_type/blob_value.h"
#include "common/data_type/packed_keys.h"
#include "common/data_type/value_text.h"
#include "common/text/row_text_bound.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

constexpr std::string_view kMissingLabel = "None";

// A null lookup result shows as "None", so a type id without an entry still gives a readable cell.
std::string_view label_or_none(const SchemaLabel* label) {
  return label != nullptr ? std::string_view(label->schema_name) : kMissingLabel;
}

// Lists stop at cell_text_full, no table showing a text that long: each element may show a
// label far longer than its key.
void append_vector_cell(std::string& out, std::span<const Value> values,
                        const SchemaLabels& labels) {
  out.push_back('[');
  // The check runs before each element, so an element begun while the text is short is written
  // whole even if it passes the cap. The text therefore ends at most one element past it.
  for (std::size_t i = 0; i < values.size() && !cell_text_full(out); ++i) {
    if (i > 0) out.append(", ");
    append_value_cell_text(out, values[i], labels);
  }
  // The closing bracket is written even after an early stop, so nested vectors stay balanced, with
  // one "]" per level.
  out.push_back(']');
}

// A label may be as long as the answer, and a path shows it at every vertex and edge: it is cut
// where the text passes cell_text_full.
void append_vertex_label(std::string& out, VertexKey key, const SchemaLabels& labels) {
  fmt::format_to(std::back_inserter(out), "_oid: {}, label: ", key.id);
  // The true flag looks in the vertex namespace, while edge keys look up with false. The same
  // numeric id can therefore name a vertex type and an edge type separately.
  append_cell_text(out, label_or_none(labels.find(vertex_type_id(key), true)));
}

void append_labelled_edge_key(std::string& out, const EdgeKey& key, const SchemaLabels& labels) {
  const SchemaLabel* label = labels.find(edge_type_id(key.combined_ts), false);
  // Without a label the epoch is 0 and the time stamp is shown unshifted. For example, stamp 123
  // with epoch 1000 shows as 1123, and with no label it shows as 123.
  const std::uint64_t epoch = label != nullptr ? label->epoch : 0;
  out.append("src: [");
  append_vertex_label(out, key.src_vertex_key, labels);
  out.append("], dest: [");
  append_vertex_label(out, key.dst_vertex_key, labels);
  out.append("], label: ");
  append_cell_text(out, label_or_none(label));
  fmt::format_to(std::back_inserter(out), ", _ts: {}",
                 shift_by_epoch(edge_timestamp(key.combined_ts), epoch));
}

void append_labelled_vertex(std::string& out, const Vertex& vertex, const SchemaLabels& labels) {
  out.append("vid: [");
  append_vertex_label(out, vertex.vid, labels);
  out.append("], properties: [");
  // Properties go through append_join_values and so keep the display form. A vertex key stored as
  // a property shows ids, not a label.
  append_join_values(out, vertex.properties);
  out.push_back(']');
}

void append_labelled_edge(std::string& out, const Edge& edge, const SchemaLabels& labels) {
  out.append("eid: [");
  append_labelled_edge_key(out, edge.edge_id, labels);
  out.append("], properties: [");
  append_join_values(out, edge.properties);
  out.push_back(']');
}

void append_labelled_path(std::string& out, const Path& path, const SchemaLabels& labels) {
  out.append("Path: [\n    Vertex ");
  append_vertex_label(out, path.source_vertex_id, labels);
  for (const SubPath& step : path.sub_paths) {
    // Checked before each step, so the loop stops after the first step that passes the cap. The
    // closing "\n]" is still appended.
    if (cell_text_full(out)) break;
    out.append("\n->  Edge   ");
    append_labelled_edge_key(out, step.eid, labels);
    out.append("\n->  Vertex ");
    append_vertex_label(out, step.dst_vid, labels);
  }
  out.append("\n]");
}

void append_labelled_path_with_property(std::string& out, const PathWithProperty& path,
                                        const SchemaLabels& labels) {
  out.append("PathWithProperty: [\npath: [\n");
  // The full path text, including its own "Path: [" frame, is nested inside this frame.
  append_labelled_path(out, path.path, labels);
  out.append("\n], \n properties: ");
  append_join_values(out, path.properties);
  out.append("\n]");
}

// Inline bytes show as text, repaired where they are not UTF-8; a locator carries no bytes, so
// it shows what it points at.
void append_blob_cell(std::string& out, const BlobValue& blob) {
  // get_if returns null for the locator alternative, which takes the else branch.
  if (const auto* inline_blob = std::get_if<InlineBlobValue>(&blob.blob)) {
    const std::string_view bytes(reinterpret_cast<const char*>(inline_blob->bytes.data()),
                                 inline_blob->bytes.size());
    // append_utf8_lossy replaces each invalid byte, so byte 0xff between 'h' and 'i' becomes EF BF
    // BD.
    append_growing_cell_text(out, bytes, append_utf8_lossy);
  } else {
    // A locator shows its debug form, for example "Locator(BlobLocator { guid: 7 })".
    append_debug_blob(out, blob);
  }
}

}  // namespace

void append_value_cell_text(std::string& out, const Value& value, const SchemaLabels& labels) {
  switch (value.kind()) {
    case ValueKind::Vector:
      return append_vector_cell(out, value.get<ValueKind::Vector>(), labels);
    case ValueKind::VertexKey:
      return append_vertex_label(out, value.get<ValueKind::VertexKey>(), labels);
    case ValueKind::Vertex:
      return append_labelled_vertex(out, value.get<ValueKind::Vertex>(), labels);
    case ValueKind::EdgeKey:
      return append_labelled_edge_key(out, value.get<ValueKind::EdgeKey>(), labels);
    case ValueKind::Edge:
      return append_labelled_edge(out, value.get<ValueKind::Edge>(), labels);
    case ValueKind::Path:
      return append_labelled_path(out, value.get<ValueKind::Path>(), labels);
    case ValueKind::PathWithProperty:
      return append_labelled_path_with_property(out, value.get<ValueKind::PathWithProperty>(),
                                                labels);
    case ValueKind::Blob:
      return append_blob_cell(out, value.get<ValueKind::Blob>());
    default:
      // Every kind not listed above, including scalars, text, time values and schema records,
      // takes the plain display form.
      return append_display_value(out, value);
  }
}

// Each wrapper builds the text in a fresh string, so its result holds only this value's text.
std::string value_cell_text(const Value& value, const SchemaLabels& labels) {
  std::string out;
  append_value_cell_text(out, value, labels);
  return out;
}

std::string vector_cell_text(std::span<const Value> values, const SchemaLabels& labels) {
  std::string out;
  append_vector_cell(out, values, labels);
  return out;
}

std::string vertex_label_text(VertexKey key, const SchemaLabels& labels) {
  std::string out;
  append_vertex_label(out, key, labels);
  return out;
}

std::string labelled_edge_key_text(const EdgeKey& key, const SchemaLabels& labels) {
  std::string out;
  append_labelled_edge_key(out, key, labels);
  return out;
}

std::string labelled_vertex_text(const Vertex& vertex, const SchemaLabels& labels) {
  std::string out;
  append_labelled_vertex(out, vertex, labels);
  return out;
}

std::string labelled_edge_text(const Edge& edge, const SchemaLabels& labels) {
  std::string out;
  append_labelled_edge(out, edge, labels);
  return out;
}

std::string labelled_path_text(const Path& path, const SchemaLabels& labels) {
  std::string out;
  append_labelled_path(out, path, labels);
  return out;
}

std::string labelled_path_with_property_text(const PathWithProperty& path,
                                             const SchemaLabels& labels) {
  std::string out;
  append_labelled_path_with_property(out, path, labels);
  return out;
}

}  // namespace velmoran
