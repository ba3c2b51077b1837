// A whole Arrow column as values, one per row, by its type and its hint.
#pragma once

#include <cstddef>
#include <vector>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/value.h"
#include "common/data_type/value_type.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// A column's conversion one element at a time, so that a batch can be shown without the
// values of a whole column: at(row) is entry `row` of series_to_values(column, hint).
class SeriesValues {
 public:
  // Fails for the types that are not converted at the top level, whatever their elements.
  // Refers to `column`, which must outlive the result.
  static Result<SeriesValues> of(const ArrowArray& column, ValueType hint);

  // A null element is None; any other fails where its conversion fails.
  Result<Value> at(std::size_t row) const;

  using ElementConversion = Result<Value> (*)(const ArrowArray& column, std::size_t row,
                                              const ValueType& hint);

 private:
  SeriesValues(const ArrowArray& column, ValueType hint, ElementConversion convert)
      : column_(&column), hint_(std::move(hint)), convert_(convert) {}

  const ArrowArray* column_;
  ValueType hint_;
  ElementConversion convert_;
};

// Null elements are None. Columns of Int8, Int16, the temporal types, FixedSizeList and
// Duration are not converted at the top level: ValueTypeError "Not support pl type …".
Result<std::vector<Value>> series_to_values(const ArrowArray& column, const ValueType& hint);

}  // namespace velmoran
