#include "common/data_type/msgpack_data_set_table.h"

#include "common/data_type/value_cell.h"

namespace velmoran {

TextTable data_set_to_table(const DataSet& data_set, bool with_header, const SchemaLabels& labels) {
  TextTable table;
  if (with_header) table.set_title(cells_from_texts(data_set.column_names));
  for (const Row& row : data_set.rows) table.add_row(cells_from_texts(row_cell_texts(row, labels)));
  return table;
}

std::vector<std::string> row_cell_texts(const Row& row, const SchemaLabels& labels) {
  std::vector<std::string> texts;
  texts.reserve(row.data.size());
  for (const Value& value : row.data) texts.push_back(value_cell_text(value, labels));
  return texts;
}

}  // namespace velmoran
