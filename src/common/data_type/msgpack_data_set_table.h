// A MessagePack data set as a text table, graph elements labelled with their schemas.
#pragma once

#include <string>
#include <vector>

#include "common/data_type/data_set.h"
#include "common/data_type/schema_labels.h"
#include "common/text/text_table.h"

namespace velmoran {

// The title row (when `with_header`) holds the column names; each row one cell per value,
// its text the value's table-cell text.
TextTable data_set_to_table(const DataSet& data_set, bool with_header, const SchemaLabels& labels);
// The same into `table`, emptied first, so that its memory serves batch after batch.
void fill_data_set_to_table(const DataSet& data_set, bool with_header, const SchemaLabels& labels,
                            TextTable& table);

// The table-cell texts of one row's values, in order.
std::vector<std::string> row_cell_texts(const Row& row, const SchemaLabels& labels);

}  // namespace velmoran
