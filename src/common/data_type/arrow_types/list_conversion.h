// List elements of an Arrow column as values: a Vector of converted items or, under the four
// array hints, one typed array value.
#pragma once

#include <cstddef>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/value.h"
#include "common/data_type/value_type.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// Element `row` of a list array (List, LargeList, or FixedSizeList among the items of a
// list) by the hint of the whole list; a null element is None.
Result<Value> list_to_value(const ArrowArray& list, std::size_t row, const ValueType& hint);

// Item `index` of a list's item array under the hints Empty and Vector, by its own type.
// Date32 and Timestamp items become Date and DateTime in microseconds.
Result<Value> any_value_to_value(const ArrowArray& items, std::size_t index);

}  // namespace velmoran
