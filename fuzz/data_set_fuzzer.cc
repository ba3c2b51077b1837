// Feeds arbitrary bytes to the MessagePack readers of a result batch: the data set, its last
// row read as the schema row that ends a first batch, the direct read of a later batch under
// the labels that row gives (which must show what the full decode shows wherever it shows
// anything), the schema list of an Arrow result, and its column value types.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/data_type/msgpack/msgpack_data_set.h"
#include "common/data_type/msgpack/msgpack_data_set_table.h"
#include "common/data_type/msgpack/msgpack_schema_row.h"
#include "common/data_type/msgpack/msgpack_value.h"

namespace velmoran {
namespace {

// A digest of the rendered table, written in pieces as the client writes it: a kept input of
// nested catalog records renders hundreds of megabytes, which need not be held to be compared.
std::size_t rendered_digest(const TextTable& table) {
  std::string buffer;
  std::size_t digest = 0;
  table.write_in_pieces(buffer, [&](std::string_view piece) {
    digest = digest * 31 + std::hash<std::string_view>()(piece);
  });
  return digest;
}

SchemaLabels labels_of_last_row(const DataSet& data_set) {
  SchemaLabels labels;
  if (data_set.rows.empty()) return labels;
  const Row& last = data_set.rows.back();
  const Result<std::vector<ClientSchemaInfo>> schemas =
      client_schemas_from_data_set(Row{clone_values(last.data), last.count});
  if (schemas.ok()) labels.insert_schemas(*schemas);
  return labels;
}

void check_data_set(std::string_view bytes) {
  const Result<DataSet> data_set = decode_data_set(bytes);
  const SchemaLabels labels = data_set.ok() ? labels_of_last_row(*data_set) : SchemaLabels();
  TextTable direct;
  const std::optional<std::uint64_t> rows = fill_table_from_data_set_bytes(bytes, labels, direct);
  if (!data_set.ok()) {
    if (rows) std::abort();
    return;
  }
  const std::size_t shown = rendered_digest(data_set_to_table(*data_set, true, labels));
  if (!rows) return;
  if (data_set->rows.size() != *rows || shown != rendered_digest(direct)) std::abort();
}

}  // namespace
}  // namespace velmoran

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  velmoran::check_data_set(bytes);
  velmoran::decode_client_info(bytes);
  velmoran::decode_column_value_types(bytes);
  return 0;
}
