// The route every Arrow cell once took: each column converted into values first, each value
// shown with value_cell_text. The equivalence test and the Arrow fuzzer hold
// fill_pl_dataset_table to it, byte for byte and failure for failure, under the hints here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/data_type/arrow_types/pl_dataset.h"
#include "common/data_type/value_cell.h"
#include "support/arrow_array_test_util.h"

namespace velmoran::testing {

// Every hint a column may take, one of each kind.
inline std::vector<ValueType> every_hint_kind() {
  std::vector<ValueType> hints;
  for (std::size_t kind = 0; kind < kValueTypeKindCount; ++kind) {
    hints.emplace_back(static_cast<ValueTypeKind>(kind));
  }
  return hints;
}

// Every hint a column may take, and a typed list.
inline std::vector<ValueType> every_hint() {
  std::vector<ValueType> hints = every_hint_kind();
  hints.push_back(ValueType::vector(ValueType(ValueTypeKind::Int64)));
  return hints;
}

inline Result<void> fill_pl_dataset_table_by_values(const PlDataset& dataset, bool show_header,
                                                    const SchemaLabels& labels, TextTable& table) {
  table.clear();
  std::vector<std::vector<Value>> columns;
  for (std::size_t i = 0; i < dataset.frame.columns.size(); ++i) {
    TRY_ASSIGN(std::vector<Value> values, column_values_at(dataset, i));
    columns.push_back(std::move(values));
  }
  if (show_header) {
    table.start_title();
    for (const ArrowColumn& column : dataset.frame.columns) {
      table.cell_text() += column.name;
      table.end_cell();
    }
  }
  for (std::size_t row = 0; row < pl_dataset_height(dataset); ++row) {
    table.start_row();
    for (const std::vector<Value>& column : columns) {
      append_value_cell_text(table.cell_text(), column[row], labels);
      table.end_cell();
    }
  }
  return {};
}

// What a route gave: the rendered table after a failure's text, if any ("error: ", the
// failure, a line feed), so that a failing route is also seen to lay nothing out.
template <typename Fill>
std::string pl_dataset_route_outcome(const PlDataset& dataset, const SchemaLabels& labels,
                                     Fill fill) {
  TextTable table;
  table.set_title_texts({"left over"});
  const Result<void> filled = fill(dataset, /*show_header=*/true, labels, table);
  const std::string failure =
      filled.ok() ? "" : "error: " + error_code_to_string(filled.error()) + "\n";
  return failure + table.render();
}

struct PlDatasetRoutes {
  std::string direct;
  std::string by_values;
};

inline PlDatasetRoutes both_pl_dataset_routes(const PlDataset& dataset,
                                              const SchemaLabels& labels) {
  return {pl_dataset_route_outcome(dataset, labels, fill_pl_dataset_table),
          pl_dataset_route_outcome(dataset, labels, fill_pl_dataset_table_by_values)};
}

// The routes are compared on at most this many cells: a frame of more (a few bytes of nulls
// stand for millions) is compared on its first rows.
inline constexpr std::size_t kComparedCells = std::size_t{1} << 12;

inline void keep_compared_rows(PlDataset& dataset) {
  const std::size_t columns = dataset.frame.columns.size();
  if (pl_dataset_height(dataset) * columns <= kComparedCells) return;
  for (ArrowColumn& column : dataset.frame.columns) {
    column.array = slice_arrow_array(column.array, 0, kComparedCells / columns);
  }
}
inline PlDataset compared_rows(PlDataset dataset) {
  keep_compared_rows(dataset);
  return dataset;
}

// Puts every column of `dataset` under `hint`.
inline void hint_every_column(PlDataset& dataset, const ValueType& hint) {
  dataset.column_types.assign(dataset.frame.columns.size(), hint);
}

}  // namespace velmoran::testing
