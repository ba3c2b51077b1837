/*
 * Keeps schema labels in a hash map keyed by type id and vertex flag, filled from client schema
 * lists and looked up per graph element.
 */
#include "common/data_type/schema_labels.h"

#include <utility>

namespace velmoran {

void SchemaLabels::insert(SchemaLabelKey key, SchemaLabel label) {
  labels_.insert_or_assign(key, std::move(label));
}

void SchemaLabels::insert_schemas(std::span<const ClientSchemaInfo> schemas) {
  for (const ClientSchemaInfo& schema : schemas) {
    // Any schema kind other than Vertex is stored as an edge entry.
    insert({schema.schema_id, schema.schema_kind == SchemaKind::Vertex},
           {schema.schema_name, schema.epoch});
  }
}

const SchemaLabel* SchemaLabels::find(std::uint16_t type_id, bool is_vertex) const {
  const auto entry = labels_.find({type_id, is_vertex});
  return entry == labels_.end() ? nullptr : &entry->second;
}

}  // namespace velmoran
