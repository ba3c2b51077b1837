/*
 * Turns one Arrow result batch into either a printed table or the cell texts of collect mode.
 * result_to_rows reads the file, merges any schemas from client_info into the labels that
 * BatchContext keeps across the statement's batches, then either gathers rows column by column or
 * prints through context.show_table. show_arrow_batch wraps it and moves the gathered texts into
 * context.rows only when the batch succeeds.
 */
#include "common/client_lib/arrow_batch.h"

#include <utility>
#include <vector>

#include "common/data_type/arrow_types/pl_dataset.h"
#include "common/data_type/msgpack/msgpack_data_set.h"
#include "common/data_type/value_cell.h"

namespace velmoran {
namespace {

// Each row is sized once for the columns; every column, taken by its position, is converted
// once and its values are released as soon as their texts are taken.
Result<QueryRows> collect_rows(const PlDataset& dataset, const SchemaLabels& labels) {
  QueryRows collected;
  for (const std::string_view name : pl_dataset_column_names(dataset)) {
    collected.header.emplace_back(name);
  }
  // Rows are sized first so that each column can append its text to every row; columns go in
  // order, so the text at index c of a row is column c's.
  collected.rows.resize(pl_dataset_height(dataset));
  for (std::vector<std::string>& row : collected.rows) row.reserve(collected.header.size());
  for (std::size_t column = 0; column < collected.header.size(); ++column) {
    TRY_ASSIGN(const std::vector<Value> values, column_values_at(dataset, column));
    for (std::size_t row = 0; row < values.size(); ++row) {
      collected.rows[row].push_back(value_cell_text(values[row], labels));
    }
  }
  return collected;
}

}  // namespace

Result<ArrowBatchRows> result_to_rows(std::string data, std::string meta,
                                      std::string_view client_info, BatchContext& context) {
  TRY_ASSIGN(const PlDataset dataset, read_pl_dataset(std::move(data), std::move(meta)));
  SchemaLabels& labels = context.labels;
  // Labels change only after the file has been read, so an unreadable file leaves them as they
  // were.
  if (!client_info.empty()) labels.insert_schemas(decode_client_info(client_info).schemas);
  ArrowBatchRows batch;
  batch.row_count = pl_dataset_height(dataset);
  if (context.collect) {
    TRY_ASSIGN(batch.rows, collect_rows(dataset, labels));
    return batch;
  }
  // show_table gives a nested Result: the outer one carries a row that passes row_text_bound, the
  // inner one the fill's own conversion error, which is checked next.
  TRY_ASSIGN(const Result<void> filled, context.show_table([&](TextTable& table) {
    return fill_pl_dataset_table(dataset, /*show_header=*/true, labels, table);
  }));
  TRY(filled);
  return batch;
}

Result<std::uint64_t> show_arrow_batch(std::string data, std::string meta,
                                       std::string_view client_info, BatchContext& context) {
  TRY_ASSIGN(ArrowBatchRows batch,
             result_to_rows(std::move(data), std::move(meta), client_info, context));
  if (context.collect) context.rows = std::move(batch.rows);
  return batch.row_count;
}

}  // namespace velmoran
