// A MessagePack data set as a text table, graph elements labelled with their schemas.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// A MessagePack data set read straight into `table` (emptied first, title included), each
// value shown as it is read, without the rows of values of the whole data set. It reads the
// shape servers send, the array forms of the data set and its rows; for any other bytes,
// malformed ones included, it gives nothing and leaves `table` to be filled again, so that
// the full decode shows the result or its failure. What it reads, it shows exactly as the
// full decode would. Gives the number of rows.
std::optional<std::uint64_t> fill_table_from_data_set_bytes(std::string_view bytes,
                                                            const SchemaLabels& labels,
                                                            TextTable& table);

// The table-cell texts of values, in order.
std::vector<std::string> row_cell_texts(std::span<const Value> values, const SchemaLabels& labels);
inline std::vector<std::string> row_cell_texts(const Row& row, const SchemaLabels& labels) {
  return row_cell_texts(row.data, labels);
}

}  // namespace velmoran
