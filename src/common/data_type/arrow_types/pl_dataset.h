// One Arrow result batch: the frame read from the IPC file and the column value types from
// the response's metadata, which steer how each column becomes values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "common/data_type/schema_labels.h"
#include "common/data_type/value.h"
#include "common/data_type/value_type.h"
#include "common/error/error_code.h"
#include "common/text/result.h"
#include "common/text/text_table.h"

namespace velmoran {

struct PlDataset {
  ArrowTable frame;
  // Entry i is the hint of column i; empty when the metadata is missing or unreadable.
  std::vector<ValueType> column_types;
};

// `data` is an Arrow IPC file, `meta` a MessagePack list of ValueType (bytes that do not
// decode give no hints). An unreadable file is DastrinError "Failed to deserialize PlDataset,
// because " and the reader's reason. Both buffers are released on every path: the metadata
// once decoded, the data once read, or, where the frame's columns view it, with the frame.
Result<PlDataset> read_pl_dataset(std::string data, std::string meta);

// The length of the first column; 0 without columns.
std::size_t pl_dataset_height(const PlDataset& dataset);
// Views into the frame's names, in column order.
std::vector<std::string_view> pl_dataset_column_names(const PlDataset& dataset);

// The hint of column `i`; a column without one takes the type its Arrow type implies, or
// none.
ValueType pl_dataset_column_hint(const PlDataset& dataset, std::size_t i);
// The values of column `i`, converted with its hint.
Result<std::vector<Value>> column_values_at(const PlDataset& dataset, std::size_t i);

// The values of the first column named exactly `name`, converted with the hint at its
// position; a column without a hint converts with the type its Arrow type implies. An
// unknown name is DatasetError "column not found: " and the name.
Result<std::vector<Value>> column_values_by_name(const PlDataset& dataset, std::string_view name);

// Lays the table out in `table` (emptied first; a title row of the names when `show_header`),
// which the caller writes: each cell as value_cell_text shows the converted value, the usual
// column types written straight from their buffers, no column's values held at once. A
// column that does not convert leaves `table` empty and gives the ErrorCode of the first
// such column. Lays out the same rows each time, so that the table may be filled twice
// (TextTable::write_filled).
Result<void> fill_pl_dataset_table(const PlDataset& dataset, bool show_header,
                                   const SchemaLabels& labels, TextTable& table);

}  // namespace velmoran
