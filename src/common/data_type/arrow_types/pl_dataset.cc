#include "common/data_type/arrow_types/pl_dataset.h"

#include <span>
#include <utility>

#include "common/data_type/arrow_types/column_conversion.h"
#include "common/data_type/arrow_types/element_conversion.h"
#include "common/data_type/msgpack_value.h"
#include "common/data_type/value_cell.h"
#include "common/error/error_into.h"
#include "common/error/frame_error.h"
#include "common/text/text_table.h"

namespace velmoran {

namespace {

// Converts by position, so that two columns of one name each show their own values. Without
// a hint a column converts as its Arrow type implies; the types that imply none (UInt16,
// Decimal128, ...) take no hint anyway, or fail in the conversion itself.
Result<std::vector<Value>> column_values_at(const PlDataset& dataset, std::size_t i) {
  const ArrowArray& column = dataset.frame.columns[i].array;
  if (i < dataset.column_types.size()) return series_to_values(column, dataset.column_types[i]);
  Result<ValueType> implied = value_type_of_dtype(column.type);
  return series_to_values(column, implied.ok() ? implied.value() : ValueType());
}

}  // namespace

Result<PlDataset> read_pl_dataset(std::string data, std::string meta) {
  const std::string file = std::move(data);
  const std::string types = std::move(meta);
  Result<ArrowTable, std::string> frame = read_arrow_ipc_file(
      std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  if (!frame.ok()) {
    return fail(ErrorCode::DastrinError("Failed to deserialize PlDataset, because " + frame.error()));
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

Result<std::vector<Value>> column_values_by_name(const PlDataset& dataset, std::string_view name) {
  const std::vector<ArrowColumn>& columns = dataset.frame.columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return column_values_at(dataset, i);
  }
  return fail(error_code_from_frame_error(FrameError::ColumnNotFound(std::string(name))));
}

// Each column's values are released as soon as their texts are taken.
Result<void> fill_pl_dataset_table(const PlDataset& dataset, bool show_header,
                                   const SchemaLabels& labels, TextTable& table) {
  table.clear();
  const std::size_t column_count = dataset.frame.columns.size();
  std::vector<std::vector<std::string>> texts(column_count);
  for (std::size_t i = 0; i < column_count; ++i) {
    TRY_ASSIGN(const std::vector<Value> values, column_values_at(dataset, i));
    texts[i].reserve(values.size());
    for (const Value& value : values) texts[i].push_back(value_cell_text(value, labels));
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
    for (std::vector<std::string>& column : texts) {
      table.cell_text() += column[row];
      table.end_cell();
    }
  }
  return {};
}

}  // namespace velmoran
