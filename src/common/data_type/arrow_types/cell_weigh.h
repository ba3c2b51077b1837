// What the cell of an Arrow column must print at the least, known before any of its values is
// built: a cell whose least text passes what its row may still hold is refused before it
// costs anything, whatever its items would expand to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/value_type.h"

namespace velmoran {

// A lower bound of the bytes that the cell text of `row` (not null) of `column` takes when it
// converts under `hint`; a cell that fails to convert may weigh anything. Each item of a list
// weighs at least its own text and the separator after it (a null item "null, "), a text its
// bytes, a decimal the digits of its bit length, a geometry its brackets and types, a JSON text
// one byte per array element. Lists of fixed-width items and texts without nulls weigh in time
// that does not grow with their items; views, texts with nulls, JSON texts and geometries are
// looked through once, allocating nothing. Saturates at the largest count.
std::uint64_t least_cell_text(const ArrowArray& column, std::size_t row, const ValueType& hint);

}  // namespace velmoran
