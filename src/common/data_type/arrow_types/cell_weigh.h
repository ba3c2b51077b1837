// What the cell of an Arrow column must print at the least, known before any of its values is
// built: a cell whose least text passes what its row may still hold, and whose conversion
// cannot fail, is refused before it costs anything, whatever its items would expand to. It is
// a fast refusal, not a bound: the batch's memory budget is the bound.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/value_type.h"

namespace velmoran {

struct LeastCellText {
  // Never more than the cell text of a cell that converts.
  std::uint64_t bytes = 0;
  // Whether the conversion may still fail; where it cannot, the cell prints.
  bool may_fail = true;
};

// The least text of `row` (not null) of `column` under `hint`, each part found by the code
// that makes it, so that it is exact by construction and weighs nothing it cannot be sure of:
// a list's frame, separators, null items and shown bytes (least_list_cell_text), a decimal's
// digits from its bit length, a geometry's frame from its WKB (least_geojson_text). Any other
// cell weighs nothing and may fail.
LeastCellText least_cell_text(const ArrowArray& column, std::size_t row, const ValueType& hint);

}  // namespace velmoran
