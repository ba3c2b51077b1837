// List elements of an Arrow column as values: a Vector of converted items or, under the four
// array hints, one typed array value; or written into a cell item by item.
#pragma once

#include <cstddef>
#include <string>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/arrow_types/cell_weigh.h"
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

// What append_list_cell_text(out, list, row, hint, labels) writes at the least for `row` (not
// null) when it converts, whatever the labels, and whether it may fail, found by the same walk
// with no item converted: the frame of each list and its separators from the offsets, a null
// item's "null", the bytes of texts and blobs. Where an item's conversion may fail, or a typed
// array or a list of edge keys is made whole, the cell may fail. Lists of items that need not
// be looked at (no nulls, Null items, texts without nulls) weigh in time that does not grow
// with their items. Saturates at the largest count.
LeastCellText least_list_cell_text(const ArrowArray& list, std::size_t row, const ValueType& hint);

// Item `index` of a list's item array under the hints Empty and Vector, by its own type.
// Date32 and Timestamp items become Date and DateTime in microseconds.
Result<Value> any_value_to_value(const ArrowArray& items, std::size_t index);

}  // namespace velmoran
