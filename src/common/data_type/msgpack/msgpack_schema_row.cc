/*
 * Turns the schema row into a list of ClientSchemaInfo. client_schemas_from_data_set first
 * requires each of the six row entries to be a Vector. schema_at then reads entry i of every
 * column, and the first column's length sets how many schemas there are. A value of the wrong kind
 * stops everything with a ValueTypeError made of a fixed prefix and the value's debug form. A
 * missing entry, from a short row or column, reports as None through entry_at.
 */
#include "common/data_type/msgpack/msgpack_schema_row.h"

#include <array>
#include <string>
#include <string_view>

#include "common/data_type/value_text.h"

namespace velmoran {

namespace {

constexpr std::size_t kSchemaColumns = 6;

// The entry at `index`, or null when the row or column is too short: a missing value reads
// as None, so that a short schema row fails like a value of the wrong kind.
const Value* entry_at(const std::vector<Value>& values, std::size_t index) {
  return index < values.size() ? &values[index] : nullptr;
}

// On success it returns a pointer into the value, not a copy. That pointer is valid only while the
// row that holds the value lives.
template <ValueKind K>
Result<const ValuePayloadType<K>*> expect(const Value* value, std::string_view text) {
  if (value != nullptr && value->is<K>()) return &value->get<K>();
  std::string message(text);
  if (value == nullptr) {
    message += "None";
  } else {
    append_debug_value(message, *value);
  }
  return fail(ErrorCode::ValueTypeError(std::move(message)));
}

constexpr std::string_view kNotVector = "Not a vector: ";
constexpr std::string_view kNotUint32 = "Not an uint32: ";
constexpr std::string_view kNotBoolean = "Not a boolean: ";
constexpr std::string_view kNotString = "Not a string: ";
constexpr std::string_view kNotUint64 = "Not an uint64: ";

using Columns = std::array<const std::vector<Value>*, kSchemaColumns>;

// A Vector whose every element is of kind K, as copies of their payloads.
template <ValueKind K>
Result<std::vector<ValuePayloadType<K>>> items_of(const Value* value, std::string_view text) {
  // The whole value must be a Vector. After that, the first item of another kind fails with `text`
  // and that item's debug form.
  TRY_ASSIGN(const std::vector<Value>* items, expect<ValueKind::Vector>(value, kNotVector));
  std::vector<ValuePayloadType<K>> payloads;
  payloads.reserve(items->size());
  for (const Value& item : *items) {
    TRY_ASSIGN(const ValuePayloadType<K>* payload, expect<K>(&item, text));
    payloads.push_back(*payload);
  }
  return payloads;
}

// Checks run in the order id, vertex flag, name, properties, primary-key fields, epoch. The first
// failing column in this order is the one named. The flag comes before the name because it decides
// whether column 2 is read.
Result<ClientSchemaInfo> schema_at(const Columns& columns, std::size_t i) {
  ClientSchemaInfo schema;
  TRY_ASSIGN(const std::uint32_t* id,
             expect<ValueKind::UInt32>(entry_at(*columns[0], i), kNotUint32));
  // Only the low 16 bits are kept: an id of 70000 becomes 70000 & 0xffff = 4464.
  schema.schema_id = static_cast<std::uint16_t>(*id & 0xffffu);
  TRY_ASSIGN(const bool* is_vertex,
             expect<ValueKind::Boolean>(entry_at(*columns[4], i), kNotBoolean));
  schema.schema_kind = *is_vertex ? SchemaKind::Vertex : SchemaKind::Edge;
  TRY_ASSIGN(const std::string* name,
             expect<ValueKind::String>(entry_at(*columns[1], i), kNotString));
  schema.schema_name = *name;
  TRY_ASSIGN(schema.properties, items_of<ValueKind::String>(entry_at(*columns[3], i), kNotString));
  // Edge schemas leave pk_index_fields empty and never look at column 2, so any value there
  // passes.
  if (*is_vertex) {
    TRY_ASSIGN(schema.pk_index_fields,
               items_of<ValueKind::UInt32>(entry_at(*columns[2], i), kNotUint32));
  }
  TRY_ASSIGN(const std::uint64_t* epoch,
             expect<ValueKind::UInt64>(entry_at(*columns[5], i), kNotUint64));
  schema.epoch = *epoch;
  return schema;
}

}  // namespace

// Entries beyond the sixth are ignored. Columns longer than the first are read only up to its
// length, and shorter ones fail at their first missing entry with "None".
Result<std::vector<ClientSchemaInfo>> client_schemas_from_data_set(Row schema_row) {
  Columns columns{};
  for (std::size_t c = 0; c < kSchemaColumns; ++c) {
    TRY_ASSIGN(columns[c], expect<ValueKind::Vector>(entry_at(schema_row.data, c), kNotVector));
  }
  std::vector<ClientSchemaInfo> schemas;
  // An empty first column gives an empty list without reading any other column's entries.
  for (std::size_t i = 0; i < columns[0]->size(); ++i) {
    TRY_ASSIGN(ClientSchemaInfo schema, schema_at(columns, i));
    schemas.push_back(std::move(schema));
  }
  return schemas;
}

}  // namespace velmoran
