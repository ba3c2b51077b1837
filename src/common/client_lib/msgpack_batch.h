// The MessagePack path of a result batch: `data` holds a MessagePack DataSet.
#pragma once

#include <cstdint>
#include <string>

#include "common/client_lib/batch_context.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// Decodes `data` (consumed) into a DataSet. While `context.first_batch` is set and the data set
// has rows, clears it and, unless the data set is exactly one row under a non-empty header whose
// first name is "error", takes the last row off as the schema row and adds its schemas to
// `context.labels`. Then prints the table with its header and the labels on `context.out` in
// pieces (after the first batch straight from the bytes when they have the usual shape), or in
// collect mode sets `context.rows.header` when it is still empty and appends the
// cell texts of every row left. Gives the number of rows left, or an ErrorCode when `data` or
// the schema row cannot be read or when a row prints more than `context.row_text_bound`
// (row_text_overflow_error); nothing is printed then.
Result<std::uint64_t> show_msgpack_batch(std::string data, BatchContext& context);

}  // namespace velmoran
