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

// Reads the result (`data` and `meta` are consumed); when `client_info` is not empty adds its
// schemas to `context.labels`. Then prints the table with its header on `context.out` in one
// write, or in collect mode replaces `context.rows` with the header and the cell texts of this
// batch. Leaves `context.first_batch` unchanged. Gives the number of rows of the result, or the
// ErrorCode of a result that cannot be read (nothing is printed then). Until our Arrow IPC
// reader exists, every Arrow batch is such a result and gives Unimplemented.
Result<std::uint64_t> show_arrow_batch(std::string data, std::string meta,
                                       std::string_view client_info, BatchContext& context);

}  // namespace velmoran
