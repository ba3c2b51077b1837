// The cells of one row of a protobuf result table, written value by value, shared by the full
// path (data_set_table) and the path from the bytes (data_set_bytes_table).
#pragma once

#include <cstddef>
#include <string>

#include "common/proto/messages_common.h"
#include "common/text/text_table.h"

namespace velmoran {

// Numbers and booleans never show the "#skip" marker; only texts and what holds texts can.
bool may_show_marker(std::size_t object_tag);

// One row of `table`, started on construction. The server widens a cell by sending markers
// after it: each value whose text holds "#skip" adds one column to the cell before it. "null"
// cells are ordinary cells for this purpose, except that they do not settle markers seen
// before them.
class DataSetRowCells {
 public:
  explicit DataSetRowCells(TextTable& table) : table_(table) { table_.start_row(); }

  // The cell of an unset value.
  void add_null();
  // Where the display text of the next value goes.
  std::string& text() { return table_.cell_text(); }
  // Closes the text written since the last value into a cell, or takes it as a marker.
  void end_value(std::size_t object_tag);
  // Closes the row: markers at its end widen its last cell.
  void finish();

 private:
  TextTable& table_;
  std::size_t pending_skips_ = 0;
};

// A decoded value as its cell: "null" when unset, its display form otherwise.
void add_value_cell(DataSetRowCells& cells, const ValueMsg& value);

}  // namespace velmoran
