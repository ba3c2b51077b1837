// Feeds arbitrary bytes to the MessagePack readers of a result batch: the data set, with its
// last row taken as the schema row and the rest rendered as a labelled table, the direct read
// of a later batch (which must show what the full decode shows wherever it shows anything),
// the schema list of an Arrow result, and its column value types.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "common/data_type/msgpack/msgpack_data_set.h"
#include "common/data_type/msgpack/msgpack_data_set_table.h"
#include "common/data_type/msgpack/msgpack_schema_row.h"
#include "common/data_type/msgpack/msgpack_value.h"

namespace velmoran {
namespace {

void show_data_set(std::string_view bytes) {
  Result<DataSet> data_set = decode_data_set(bytes);
  if (!data_set.ok() || data_set->rows.empty()) return;
  Row schema_row = std::move(data_set->rows.back());
  data_set->rows.pop_back();
  SchemaLabels labels;
  Result<std::vector<ClientSchemaInfo>> schemas =
      client_schemas_from_data_set(std::move(schema_row));
  if (schemas.ok()) labels.insert_schemas(*schemas);
  data_set_to_table(*data_set, true, labels).render();
}

void check_direct_read(std::string_view bytes) {
  const SchemaLabels labels;
  TextTable table;
  const std::optional<std::uint64_t> rows = fill_table_from_data_set_bytes(bytes, labels, table);
  if (!rows) return;
  const Result<DataSet> data_set = decode_data_set(bytes);
  if (!data_set.ok() || data_set->rows.size() != *rows) std::abort();
  if (data_set_to_table(*data_set, true, labels).render() != table.render()) std::abort();
}

}  // namespace
}  // namespace velmoran

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  velmoran::show_data_set(bytes);
  velmoran::check_direct_read(bytes);
  velmoran::decode_client_info(bytes);
  velmoran::decode_column_value_types(bytes);
  return 0;
}
