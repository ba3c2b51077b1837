#include "common/proto/data_set_table.h"

#include "common/proto/value_display.h"

namespace velmoran {
namespace {

// The server widens a cell by sending markers after it: each value whose text holds "#skip"
// adds one column to the cell before it. "null" cells are ordinary cells for this purpose,
// except that they do not settle markers seen before them.
// Numbers and booleans never show the marker; only texts and what holds texts can.
bool may_show_marker(const ValueMsg& value) {
  switch (value.object.index()) {
    case ObjectTag::ValueBool:
    case ObjectTag::ValueFloat:
    case ObjectTag::ValueDouble:
    case ObjectTag::ValueI32:
    case ObjectTag::ValueI64:
    case ObjectTag::ValueU64:
    case ObjectTag::ValueU32:
      return false;
    default:
      return true;
  }
}

void add_row_cells(const ArrayMsg& row, TextTable& table) {
  table.start_row();
  std::size_t pending_skips = 0;
  for (const ValueMsg& value : row.value) {
    if (!value.has_object()) {
      table.cell_text() += "null";
      table.end_cell();
      continue;
    }
    append_value_msg_display(table.cell_text(), value);
    if (may_show_marker(value) && table.open_text().find("#skip") != std::string_view::npos) {
      table.drop_open_text();
      ++pending_skips;
      continue;
    }
    if (pending_skips != 0 && table.set_last_cell_span(pending_skips + 1)) pending_skips = 0;
    table.end_cell();
  }
  if (pending_skips != 0) table.set_last_cell_span(pending_skips + 1);
}

}  // namespace

TableRow header_cells(const std::vector<std::string>& header) {
  TableRow cells;
  cells.reserve(header.size());
  for (const std::string& name : header) cells.push_back({name, 1});
  return cells;
}

void fill_data_set_table(const DataSetMsg& data_set, bool with_header, TextTable& table) {
  table.clear();
  if (with_header) table.set_title_texts(data_set.header);
  for (const ArrayMsg& row : data_set.row) add_row_cells(row, table);
}

TextTable data_set_table(const DataSetMsg& data_set, bool with_header) {
  TextTable table;
  fill_data_set_table(data_set, with_header, table);
  return table;
}

std::string render_data_set(const DataSetMsg& data_set, bool with_header) {
  return data_set_table(data_set, with_header).render();
}

void print_data_set(const DataSetMsg& data_set, bool with_header) {
  data_set_table(data_set, with_header).print();
}

void append_display_rows(const DataSetMsg& data_set, std::vector<std::vector<std::string>>& rows) {
  for (const ArrayMsg& row : data_set.row) {
    std::vector<std::string> texts;
    texts.reserve(row.value.size());
    for (const ValueMsg& value : row.value) texts.push_back(value_msg_display(value));
    rows.push_back(std::move(texts));
  }
}

}  // namespace velmoran
