/*
 * Turns a decoded DataSetMsg into a TextTable, and holds the row-cell logic that the path from the
 * bytes shares. Each value's display text is written into the table's open cell, then end_value
 * either closes it as a cell or drops it as a "#skip" marker that widens an earlier cell. Filling
 * stops once the table refuses more. Rendering and printing both build the table through
 * fill_data_set_table.
 */
#include "common/proto/data_set_table.h"

#include "common/proto/data_set_row_internal.h"
#include "common/proto/value_display.h"
#include "common/text/row_text_bound.h"

namespace velmoran {

bool may_show_marker(std::size_t object_tag) {
  switch (object_tag) {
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

// Leaves pending_skips_ alone, so markers seen before a null are not settled by it and carry on to
// the next value.
void DataSetRowCells::add_null() {
  table_.cell_text() += "null";
  table_.end_cell();
}

void DataSetRowCells::end_value(std::size_t object_tag) {
  // Any "#skip" inside the text counts, so "a#skipb" is a marker too; its text is discarded and no
  // cell is made.
  if (may_show_marker(object_tag) && table_.open_text().find("#skip") != std::string_view::npos) {
    table_.drop_open_text();
    ++pending_skips_;
    return;
  }
  // Two markers after "x" give it span 3. While set_last_cell_span refuses, the count is kept and
  // tried again at the next value.
  if (pending_skips_ != 0 && table_.set_last_cell_span(pending_skips_ + 1)) pending_skips_ = 0;
  table_.end_cell();
}

void DataSetRowCells::finish() {
  // Markers at the row's end go to its last cell; if that is refused, they are dropped.
  if (pending_skips_ != 0) table_.set_last_cell_span(pending_skips_ + 1);
}

void add_value_cell(DataSetRowCells& cells, const ValueMsg& value) {
  if (!value.has_object()) {
    cells.add_null();
    return;
  }
  append_value_msg_display(cells.text(), value);
  cells.end_value(value.object.index());
}

namespace {

// The names are texts of the answer like any cell's, and cut as the writers cut them.
void add_title_cells(const std::vector<std::string>& header, TextTable& table) {
  table.start_title();
  for (const std::string& name : header) {
    append_cell_text(table.cell_text(), name);
    table.end_cell();
  }
}

void add_row_cells(const ArrayMsg& row, TextTable& table) {
  DataSetRowCells cells(table);
  for (const ValueMsg& value : row.value) {
    add_value_cell(cells, value);
    // A refused table ends the row at once, without finish.
    if (table.refused()) return;
  }
  cells.finish();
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
  if (with_header) add_title_cells(data_set.header, table);
  for (const ArrayMsg& row : data_set.row) {
    add_row_cells(row, table);
    if (table.refused()) return;
  }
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
    // Gathers texts with no marker rule, so "#skip" values stay as ordinary texts.
    for (const ValueMsg& value : row.value) texts.push_back(value_msg_display(value));
    rows.push_back(std::move(texts));
  }
}

}  // namespace velmoran
