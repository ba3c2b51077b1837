#include "common/client_lib/msgpack_batch.h"

#include <optional>
#include <utility>
#include <vector>

#include "common/data_type/msgpack/msgpack_data_set.h"
#include "common/data_type/msgpack/msgpack_data_set_table.h"
#include "common/data_type/msgpack/msgpack_schema_row.h"

namespace velmoran {

namespace {

// A failure the server reports as data is one row under the column "error"; it carries no
// schema row.
bool is_error_row(const DataSet& data_set) {
  return data_set.rows.size() == 1 && !data_set.column_names.empty() &&
         data_set.column_names.front() == "error";
}

// The first data set of a statement that has rows carries the statement's schema list as
// its last row.
Result<void> take_schema_row(DataSet& data_set, BatchContext& context) {
  if (!context.first_batch || data_set.rows.empty()) return {};
  context.first_batch = false;
  if (is_error_row(data_set)) return {};
  Row schema_row = std::move(data_set.rows.back());
  data_set.rows.pop_back();
  TRY_ASSIGN(const std::vector<ClientSchemaInfo> schemas,
             client_schemas_from_data_set(std::move(schema_row)));
  context.labels.insert_schemas(schemas);
  return {};
}

// The bytes are released as soon as the data set is read.
Result<DataSet> decode_consumed(std::string data) { return decode_data_set(data); }

}  // namespace

Result<std::uint64_t> show_msgpack_batch(std::string data, BatchContext& context) {
  // After the first batch no schema row is left to take off: the rows go straight to cells.
  if (!context.first_batch && !context.collect) {
    TRY_ASSIGN(const std::optional<std::uint64_t> rows, context.show_table([&](TextTable& table) {
      return fill_table_from_data_set_bytes(data, context.labels, table);
    }));
    if (rows) return *rows;
  }
  TRY_ASSIGN(DataSet data_set, decode_consumed(std::move(data)));
  TRY(take_schema_row(data_set, context));
  if (context.collect) {
    if (context.rows.header.empty()) context.rows.header = data_set.column_names;
    for (const Row& row : data_set.rows) {
      context.rows.rows.push_back(row_cell_texts(row, context.labels));
    }
  } else {
    TRY(context.show_table([&](TextTable& table) {
      fill_data_set_to_table(data_set, /*with_header=*/true, context.labels, table);
      return true;
    }));
  }
  return static_cast<std::uint64_t>(data_set.rows.size());
}

}  // namespace velmoran
