// Protobuf result tables: a DataSetMsg printed as a text table, or gathered as texts.
#pragma once

#include <string>
#include <vector>

#include "common/proto/messages_common.h"
#include "common/text/text_table.h"

namespace velmoran {

// One span-1 cell per column name, in order.
TableRow header_cells(const std::vector<std::string>& header);

// The table of a data set. An unset value gives the cell "null"; a value whose display form
// contains "#skip" gives no cell and widens the cell before it by one column.
TextTable data_set_table(const DataSetMsg& data_set, bool with_header);
// The same into `table`, emptied first, so that its memory serves batch after batch.
void fill_data_set_table(const DataSetMsg& data_set, bool with_header, TextTable& table);

// The rendered table, every line ended by a line feed.
std::string render_data_set(const DataSetMsg& data_set, bool with_header);

// Prints the table on the standard output stream in pieces; output errors are ignored.
void print_data_set(const DataSetMsg& data_set, bool with_header);

// Appends one list of texts per row of the data set: the display form of every value, with
// no "#skip" rule and "None" for an unset value (what collecting a result gathers).
void append_display_rows(const DataSetMsg& data_set, std::vector<std::vector<std::string>>& rows);

}  // namespace velmoran
