// The records of a MessagePack result and of the schema list that accompanies a result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_type/value.h"

namespace velmoran {

struct Row {
  std::vector<Value> data;  // one value per column, in column order
  std::int32_t count = 0;   // sent with the row; nothing uses it
};

struct DataSet {
  std::vector<std::string> column_names;
  std::vector<Row> rows;
};

// In variant order: 0 Vertex, 1 Edge.
enum class SchemaKind : std::uint8_t { Vertex, Edge };

struct ClientSchemaInfo {
  std::uint16_t schema_id = 0;  // the type id packed into vertex keys and edge keys
  SchemaKind schema_kind = SchemaKind::Vertex;
  std::string schema_name;
  std::vector<std::uint32_t> pk_index_fields;  // empty for edge schemas
  std::vector<std::string> properties;
  std::uint64_t epoch = 0;  // added to the time stamps of the schema's edges
  friend bool operator==(const ClientSchemaInfo&, const ClientSchemaInfo&) = default;
};

struct ClientInfo {
  std::vector<ClientSchemaInfo> schemas;
  friend bool operator==(const ClientInfo&, const ClientInfo&) = default;
};

}  // namespace velmoran
