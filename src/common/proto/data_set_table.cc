#include "common/proto/data_set_table.h"

#include "common/proto/value_display.h"

namespace velmoran {
namespace {

// The server widens a cell by sending markers after it: each value whose text holds "#skip"
// adds one column to the cell before it. "null" cells are ordinary cells for this purpose,
// except that they do not settle markers seen before them.
TableRow row_cells(const ArrayMsg& row) {
  TableRow cells;
  cells.reserve(row.value.size());
  std::size_t pending_skips = 0;
  auto settle = [&] {
    if (pending_skips == 0 || cells.empty()) return;
    cells.back().span = pending_skips + 1;
    pending_skips = 0;
  };
  for (const ValueMsg& value : row.value) {
    if (!value.has_object()) {
      cells.push_back({"null", 1});
      continue;
    }
    std::string text = value_msg_display(value);
    if (text.find("#skip") != std::string::npos) {
      ++pending_skips;
      continue;
    }
    settle();
    cells.push_back({std::move(text), 1});
  }
  settle();
  return cells;
}

}  // namespace

TableRow header_cells(const std::vector<std::string>& header) {
  TableRow cells;
  cells.reserve(header.size());
  for (const std::string& name : header) cells.push_back({name, 1});
  return cells;
}

TextTable data_set_table(const DataSetMsg& data_set, bool with_header) {
  TextTable table;
  if (with_header) table.set_title(header_cells(data_set.header));
  table.rows().reserve(data_set.row.size());
  for (const ArrayMsg& row : data_set.row) table.add_row(row_cells(row));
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
