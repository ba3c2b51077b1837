#include "common/data_type/arrow_types/pl_dataset.h"

#include <span>
#include <utility>

#include "common/data_type/arrow_types/column_cells.h"
#include "common/data_type/arrow_types/column_conversion.h"
#include "common/data_type/arrow_types/element_conversion.h"
#include "common/data_type/msgpack/msgpack_value.h"
#include "common/error/error_into.h"
#include "common/error/frame_error.h"
#include "common/text/row_text_bound.h"
#include "common/text/text_table.h"

namespace velmoran {

Result<PlDataset> read_pl_dataset(std::string data, std::string meta) {
  const std::string types = std::move(meta);
  TextResult<ArrowTable> frame = read_arrow_ipc_file(std::move(data));
  if (!frame.ok()) {
    return fail(ErrorCode::DastrinError("Failed to deserialize PlDataset, because " +
                                        frame.error().text()));
  }
  return PlDataset{std::move(frame).value(), decode_column_value_types(types)};
}

std::size_t pl_dataset_height(const PlDataset& dataset) {
  return dataset.frame.columns.empty() ? 0 : dataset.frame.columns.front().array.length;
}

std::vector<std::string_view> pl_dataset_column_names(const PlDataset& dataset) {
  std::vector<std::string_view> names;
  names.reserve(dataset.frame.columns.size());
  for (const ArrowColumn& column : dataset.frame.columns) names.emplace_back(column.name);
  return names;
}

// Without a hint a column converts as its Arrow type implies; the types that imply none
// (UInt16, Decimal128, ...) take no hint anyway, or fail in the conversion itself.
ValueType pl_dataset_column_hint(const PlDataset& dataset, std::size_t i) {
  if (i < dataset.column_types.size()) return dataset.column_types[i];
  Result<ValueType> implied = value_type_of_dtype(*dataset.frame.columns[i].array.type);
  return implied.ok() ? std::move(implied).value() : ValueType();
}

Result<std::vector<Value>> column_values_at(const PlDataset& dataset, std::size_t i) {
  return series_to_values(dataset.frame.columns[i].array, pl_dataset_column_hint(dataset, i));
}

Result<std::vector<Value>> column_values_by_name(const PlDataset& dataset, std::string_view name) {
  const std::pmr::vector<ArrowColumn>& columns = dataset.frame.columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return column_values_at(dataset, i);
  }
  return fail(error_code_from_frame_error(FrameError::ColumnNotFound(std::string(name))));
}

namespace {

// The failure that converting the columns one after another meets first.
Result<void> check_columns(const PlDataset& dataset) {
  const std::pmr::vector<ArrowColumn>& columns = dataset.frame.columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TRY(check_series_values(columns[i].array, pl_dataset_column_hint(dataset, i)));
  }
  return {};
}

Result<void> fill_cells(const PlDataset& dataset, bool show_header, const SchemaLabels& labels,
                        TextTable& table) {
  const std::pmr::vector<ArrowColumn>& columns = dataset.frame.columns;
  std::vector<ColumnCells> cells;
  cells.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TRY_ASSIGN(ColumnCells column,
               ColumnCells::of(columns[i].array, pl_dataset_column_hint(dataset, i)));
    cells.push_back(std::move(column));
  }
  if (show_header) {
    table.start_title();
    for (const ArrowColumn& column : columns) {
      append_cell_text(table.cell_text(), column.name);
      table.end_cell();
    }
  }
  for (std::size_t row = 0; row < pl_dataset_height(dataset); ++row) {
    table.start_row();
    for (const ColumnCells& column : cells) {
      TRY(column.append(table.cell_text(), row, labels));
      table.end_cell();
      // A refused row fails the batch: what follows it is not converted.
      if (table.refused()) return {};
    }
  }
  return {};
}

}  // namespace

// Row by row, each element converted as its cell is written, so that no column's values are
// held. A failure met so may lie in a later column than the first that fails: the columns are
// then checked in order, so that the batch fails as converting them one after another does.
Result<void> fill_pl_dataset_table(const PlDataset& dataset, bool show_header,
                                   const SchemaLabels& labels, TextTable& table) {
  table.clear();
  Result<void> filled = fill_cells(dataset, show_header, labels, table);
  if (filled.ok()) return filled;
  table.clear();
  TRY(check_columns(dataset));
  return filled;
}

}  // namespace velmoran
