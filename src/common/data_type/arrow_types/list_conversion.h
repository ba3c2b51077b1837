// List elements of an Arrow column as values: a Vector of converted items or, under the four
// array hints, one typed array value; or written into a cell item by item.
#pragma once

#include <cstddef>
#include <string>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/schema_labels.h"
#include "common/data_type/value.h"
#include "common/data_type/value_type.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// Element `row` of a list array (List, LargeList, or FixedSizeList among the items of a
// list) by the hint of the whole list; a null element is None.
Result<Value> list_to_value(const ArrowArray& list, std::size_t row, const ValueType& hint);

// Appends the cell text of list_to_value(list, row, hint), each item converted and written in
// turn, so that one item is held at a time, not the list. Stops writing at cell_text_full. A
// list that does not convert appends nothing and gives the failure list_to_value gives.
Result<void> append_list_cell_text(std::string& out, const ArrowArray& list, std::size_t row,
                                   const ValueType& hint, const SchemaLabels& labels);

// Item `index` of a list's item array under the hints Empty and Vector, by its own type.
// Date32 and Timestamp items become Date and DateTime in microseconds.
Result<Value> any_value_to_value(const ArrowArray& items, std::size_t index);

}  // namespace velmoran
