// The protobuf path of a result batch: the answer carries a DataSetMsg.
#pragma once

#include <cstdint>

#include "common/client_lib/batch_context.h"
#include "common/codec/protobuf_decode_failure.h"
#include "common/proto/messages_common.h"
#include "common/proto/messages_query.h"

namespace velmoran {

// Clears `context.first_batch`. Prints the table with its header on `context.out` in pieces,
// or in collect mode sets `context.rows.header` when it is still empty and appends the display
// texts of every row ("None" for an unset value, no cell dropped or merged). Gives the number
// of rows, or row_text_overflow_error, printing nothing, when a row prints more than
// `context.row_text_bound`.
Result<std::uint64_t> show_protobuf_batch(const DataSetMsg& data_set, BatchContext& context);

// The same from the data set's bytes: printed straight from them where their shape allows it,
// decoded in full otherwise and in collect mode. Fails, printing and gathering nothing, when
// they do not decode (the outer failure) or when a row is refused (the inner one).
DecodeResult<Result<std::uint64_t>> show_protobuf_batch(const DataSetBytes& data_set,
                                                        BatchContext& context);

}  // namespace velmoran
