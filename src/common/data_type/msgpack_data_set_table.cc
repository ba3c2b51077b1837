/*
 * Renders a decoded DataSet as a text table, one cell per value, with graph elements labelled
 * through SchemaLabels. The table is either a fresh TextTable or one the caller reuses across
 * batches.
 */
#include "common/data_type/msgpack_data_set_table.h"

#include "common/data_type/value_cell.h"

namespace velmoran {

void fill_data_set_to_table(const DataSet& data_set, bool with_header, const SchemaLabels& labels,
                            TextTable& table) {
  // Clearing first drops the previous batch's title and rows, so a reused table never mixes
  // batches.
  table.clear();
  if (with_header) table.set_title_texts(data_set.column_names);
  for (const Row& row : data_set.rows) {
    table.start_row();
    for (const Value& value : row.data) {
      append_value_cell_text(table.cell_text(), value, labels);
      // end_cell closes the text just appended, so each value stays in a cell of its own.
      table.end_cell();
    }
  }
}

TextTable data_set_to_table(const DataSet& data_set, bool with_header, const SchemaLabels& labels) {
  TextTable table;
  fill_data_set_to_table(data_set, with_header, labels, table);
  return table;
}

std::vector<std::string> row_cell_texts(const Row& row, const SchemaLabels& labels) {
  std::vector<std::string> texts;
  // Exactly one text per value, so reserving the value count avoids regrowth.
  texts.reserve(row.data.size());
  for (const Value& value : row.data) texts.push_back(value_cell_text(value, labels));
  return texts;
}

}  // namespace velmoran
