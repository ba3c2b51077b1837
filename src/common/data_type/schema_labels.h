// The labels of graph elements in table cells: (type id, is vertex) to schema name and epoch.
// A vertex schema and an edge schema with the same id are different entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>

#include "common/data_type/data_set.h"

namespace velmoran {

struct SchemaLabelKey {
  std::uint16_t type_id = 0;
  bool is_vertex = false;
  friend bool operator==(const SchemaLabelKey&, const SchemaLabelKey&) = default;
};

struct SchemaLabel {
  std::string schema_name;
  std::uint64_t epoch = 0;
  friend bool operator==(const SchemaLabel&, const SchemaLabel&) = default;
};

struct SchemaLabelKeyHash {
  std::size_t operator()(const SchemaLabelKey& key) const {
    return std::hash<std::uint32_t>{}(static_cast<std::uint32_t>(key.type_id) << 1 |
                                      (key.is_vertex ? 1u : 0u));
  }
};

class SchemaLabels {
 public:
  // A later entry with the same key replaces the earlier one.
  void insert(SchemaLabelKey key, SchemaLabel label);
  // Inserts every schema in list order, keyed by (schema_id, schema_kind is Vertex).
  void insert_schemas(std::span<const ClientSchemaInfo> schemas);

  // The entry, or null when there is none.
  const SchemaLabel* find(std::uint16_t type_id, bool is_vertex) const;

  std::size_t size() const { return labels_.size(); }
  bool empty() const { return labels_.empty(); }

 private:
  std::unordered_map<SchemaLabelKey, SchemaLabel, SchemaLabelKeyHash> labels_;
};

}  // namespace velmoran
