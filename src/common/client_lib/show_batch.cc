/*
 * Sends one decoded answer to the protobuf, MessagePack or Arrow printer according to the fields
 * it carries, and passes the caller's BatchContext through so that output and gathered rows build
 * up there.
 */
#include "common/client_lib/show_batch.h"

#include <utility>

#include "common/client_lib/arrow_batch.h"
#include "common/client_lib/msgpack_batch.h"
#include "common/client_lib/protobuf_batch.h"

namespace velmoran {

Result<std::uint64_t> show_batch(ClientResponse response, BatchContext& context) {
  if (response.result) return show_protobuf_batch(*response.result, context);
  if (!response.meta) return show_msgpack_batch(std::move(response.data), context);
  return show_arrow_batch(std::move(response.data), std::move(*response.meta), response.client_info,
                          context);
}

}  // namespace velmoran
