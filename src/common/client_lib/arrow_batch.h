// The Arrow path of a result batch: `data` holds an Arrow IPC file, `meta` the MessagePack list
// of its column value types and `client_info` a MessagePack schema list (possibly empty).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/client_lib/batch_context.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

struct ArrowBatchRows {
  QueryRows rows;  // empty unless collecting
  std::uint64_t row_count = 0;
};

// Reads the batch (`data` and `meta` are consumed); when `client_info` is not empty adds its
// schemas to `context.labels` (bytes that do not decode add none). Then prints the table with
// its header on `context.out`, or in collect mode gives the header and the cell texts of
// every row, each column taken by its position. An unreadable file, a column that does not
// convert or a row that prints more than `context.row_text_bound` (row_text_overflow_error)
// gives its ErrorCode and prints nothing; an unreadable file leaves the labels as they were.
Result<ArrowBatchRows> result_to_rows(std::string data, std::string meta,
                                      std::string_view client_info, BatchContext& context);

// result_to_rows, then in collect mode the batch's texts replace what `context.rows` held.
// Leaves `context.first_batch` unchanged. Gives the batch's row count.
Result<std::uint64_t> show_arrow_batch(std::string data, std::string meta,
                                       std::string_view client_info, BatchContext& context);

}  // namespace velmoran
