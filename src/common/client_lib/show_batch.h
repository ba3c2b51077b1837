// One answer of a statement, shown as a table or gathered as texts.
#pragma once

#include <cstdint>

#include "common/client_lib/batch_context.h"
#include "common/error/error_code.h"
#include "common/proto/messages_query.h"
#include "common/text/result.h"

namespace velmoran {

// Chooses the path by the answer's fields: a `result` is a protobuf data set; without one, an
// absent `meta` makes `data` a MessagePack data set and a present `meta`, even an empty one,
// makes it an Arrow IPC file. The answer's data is consumed. Gives the batch's row count, or the
// ErrorCode of a batch that cannot be read.
Result<std::uint64_t> show_batch(ClientResponse response, BatchContext& context);

}  // namespace velmoran
