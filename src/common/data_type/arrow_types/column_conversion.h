// A whole Arrow column as values, one per row, by its type and its hint.
#pragma once

#include <vector>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/value.h"
#include "common/data_type/value_type.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// Null elements are None. Columns of Int8, Int16, the temporal types, FixedSizeList and
// Duration are not converted at the top level: ValueTypeError "Not support pl type …".
Result<std::vector<Value>> series_to_values(const ArrowArray& column, const ValueType& hint);

}  // namespace velmoran
