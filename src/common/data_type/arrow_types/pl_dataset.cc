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

// The failure a fill met, at the first row of `column` that failed: the columns before it are
// converted up to `next_row`, and the batch may still fail first in one of them after it.
struct MetFailure {
  std::size_t column = 0;
  std::size_t next_row = 0;
  ErrorCode error;
};

using CellsResult = Result<std::vector<ColumnCells>, MetFailure>;

CellsResult column_cells(const PlDataset& dataset) {
  const std::pmr::vector<ArrowColumn>& columns = dataset.frame.columns;
  std::vector<ColumnCells> cells;
  cells.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Result<ColumnCells> column =
        ColumnCells::of(columns[i].array, pl_dataset_column_hint(dataset, i));
    if (!column.ok()) return fail(MetFailure{i, 0, std::move(column).error()});
    cells.push_back(std::move(column).value());
  }
  return cells;
}

void fill_title(const PlDataset& dataset, TextTable& table) {
  table.start_title();
  for (const ArrowColumn& column : dataset.frame.columns) {
    append_cell_text(table.cell_text(), column.name);
    table.end_cell();
  }
}

// A cell whose least text passes what its row may still hold refuses the row before it is
// converted; a refused row fails the batch, and what follows it is not converted.
Result<void, MetFailure> fill_rows(const PlDataset& dataset, std::span<const ColumnCells> cells,
                                   const SchemaLabels& labels, TextTable& table) {
  const std::size_t height = pl_dataset_height(dataset);
  for (std::size_t row = 0; row < height; ++row) {
    table.start_row();
    for (const ColumnCells& column : cells) {
      if (column.weighed() && !column.may_fit(row, table.open_row_room())) {
        table.refuse_open_row_early();
        return {};
      }
      Result<void> cell = column.append(table.cell_text(), row, labels);
      if (!cell.ok()) [[unlikely]] {
        const auto at = static_cast<std::size_t>(&column - cells.data());
        return fail(MetFailure{at, row + 1, std::move(cell).error()});
      }
      table.end_cell();
      if (table.refused()) return {};
    }
  }
  return {};
}

// The failure that converting the columns one after another meets first, given the one the
// fill met: only the cells of earlier columns that the fill did not reach are converted, each
// once, into a text of its own, and a cell that could not be shown anyway is not.
ErrorCode first_failure(const PlDataset& dataset, MetFailure met, const SchemaLabels& labels) {
  const std::pmr::vector<ArrowColumn>& columns = dataset.frame.columns;
  std::string text;
  for (std::size_t i = 0; i < met.column; ++i) {
    // The columns before the one that failed made their cells in the fill.
    const ColumnCells column =
        ColumnCells::of(columns[i].array, pl_dataset_column_hint(dataset, i)).value();
    for (std::size_t row = met.next_row; row < pl_dataset_height(dataset); ++row) {
      text.clear();
      if (column.weighed() && !column.may_fit(row, kRowTextBound)) continue;
      Result<void> cell = column.append(text, row, labels);
      if (!cell.ok()) return std::move(cell).error();
    }
  }
  return std::move(met.error);
}

}  // namespace

// Row by row, each element converted as its cell is written, so that no column's values are
// held.
Result<void> fill_pl_dataset_table(const PlDataset& dataset, bool show_header,
                                   const SchemaLabels& labels, TextTable& table) {
  table.clear();
  CellsResult cells = column_cells(dataset);
  Result<void, MetFailure> filled =
      cells.ok() ? Result<void, MetFailure>() : fail(std::move(cells).error());
  if (filled.ok()) {
    if (show_header) fill_title(dataset, table);
    filled = fill_rows(dataset, cells.value(), labels, table);
  }
  if (filled.ok()) return {};
  table.clear();
  return fail(first_failure(dataset, std::move(filled).error(), labels));
}

}  // namespace velmoran
