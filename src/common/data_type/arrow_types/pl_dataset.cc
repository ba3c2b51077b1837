#include "common/data_type/arrow_types/pl_dataset.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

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

// Where a fill stopped, the cells before it in row order converted without a failure: those of
// the columns before `column` up to row `next_row`, the others up to the row before it.
struct FillStop {
  std::size_t column = 0;
  std::size_t next_row = 0;
};

// The first failure of a column, met where the fill stopped: at the column, the row after it.
struct MetFailure {
  FillStop stop;
  ErrorCode error;
};

// Fails at the first column that is not converted whatever its elements, with the cells of
// the columns before it made.
Result<void, MetFailure> make_column_cells(const PlDataset& dataset,
                                           std::vector<ColumnCells>& cells) {
  const std::pmr::vector<ArrowColumn>& columns = dataset.frame.columns;
  cells.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Result<ColumnCells> column =
        ColumnCells::of(columns[i].array, pl_dataset_column_hint(dataset, i));
    if (!column.ok()) return fail(MetFailure{{i, 0}, std::move(column).error()});
    cells.push_back(std::move(column).value());
  }
  return {};
}

void fill_title(const PlDataset& dataset, TextTable& table) {
  table.start_title();
  for (const ArrowColumn& column : dataset.frame.columns) {
    append_cell_text(table.cell_text(), column.name);
    table.end_cell();
  }
}

// Gives where a row was refused, if one was: as soon as a cell is, before it is converted where
// its least text passes what the row may still hold and its conversion cannot fail. What
// follows a refused row is not laid out.
[[gnu::noinline]] Result<std::optional<FillStop>, MetFailure> fill_rows(
    const PlDataset& dataset, std::span<const ColumnCells> cells, const SchemaLabels& labels,
    TextTable& table) {
  const std::size_t height = pl_dataset_height(dataset);
  for (std::size_t row = 0; row < height; ++row) {
    table.start_row();
    for (const ColumnCells& cell : cells) {
      // The column's place is found only where the fill stops, so that the loop keeps none.
      const auto column = [&] { return static_cast<std::size_t>(&cell - cells.data()); };
      if (cell.weighed()) {
        if (cell.refused_early(row, table.open_row_room())) [[unlikely]] {
          table.refuse_open_row_early();
          return std::optional(FillStop{column() + 1, row + 1});
        }
        Result<void> written = cell.append(table.cell_text(), row, labels);
        if (!written.ok()) [[unlikely]] {
          return fail(MetFailure{{column(), row + 1}, std::move(written).error()});
        }
      } else {
        static_cast<void>(cell.append(table.cell_text(), row, labels));  // cannot fail
      }
      table.end_cell();
      if (table.refused()) [[unlikely]]
        return std::optional(FillStop{column() + 1, row + 1});
    }
  }
  return std::optional<FillStop>();
}

// The first failure, in column order and then row order, of the cells of the first
// `column_end` columns that the fill did not convert: those that may fail are converted, each
// once, into a text of their own, as if each column were converted whole.
std::optional<ErrorCode> first_failure_after(const PlDataset& dataset,
                                             std::span<const ColumnCells> cells, FillStop stop,
                                             std::size_t column_end, const SchemaLabels& labels) {
  std::string text;
  for (std::size_t column = 0; column < column_end; ++column) {
    const std::size_t from = column < stop.column ? stop.next_row : stop.next_row - 1;
    for (std::size_t row = from; row < pl_dataset_height(dataset); ++row) {
      if (!cells[column].may_fail(row)) continue;
      text.clear();
      Result<void> cell = cells[column].append(text, row, labels);
      if (!cell.ok()) return std::move(cell).error();
    }
  }
  return std::nullopt;
}

// The first failure of the frame, given the first of one column, met where the fill stopped:
// an earlier column may fail first in a row the fill did not reach.
ErrorCode first_failure_of(const PlDataset& dataset, std::span<const ColumnCells> cells,
                           MetFailure met, const SchemaLabels& labels) {
  std::optional<ErrorCode> earlier =
      first_failure_after(dataset, cells, met.stop, met.stop.column, labels);
  return earlier ? std::move(*earlier) : std::move(met.error);
}

}  // namespace

// Row by row, each element converted as its cell is written, so that no column's values are
// held. The failure is the first that converting the columns one after another would meet; a
// row is refused only where no cell fails.
Result<void> fill_pl_dataset_table(const PlDataset& dataset, bool show_header,
                                   const SchemaLabels& labels, TextTable& table) {
  table.clear();
  std::vector<ColumnCells> cells;
  if (Result<void, MetFailure> made = make_column_cells(dataset, cells); !made.ok()) {
    return fail(first_failure_of(dataset, cells, std::move(made).error(), labels));
  }
  if (show_header) fill_title(dataset, table);
  Result<std::optional<FillStop>, MetFailure> filled = fill_rows(dataset, cells, labels, table);
  if (!filled.ok()) {
    table.clear();
    return fail(first_failure_of(dataset, cells, std::move(filled).error(), labels));
  }
  if (!filled->has_value()) return {};
  std::optional<ErrorCode> failure =
      first_failure_after(dataset, cells, **filled, cells.size(), labels);
  if (!failure) return {};  // the table holds the refused row
  table.clear();
  return fail(std::move(*failure));
}

}  // namespace velmoran
