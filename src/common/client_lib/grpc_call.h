// The calls of query.QueryService: one routine serves Login, Query and Logout.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/client_lib/grpc_channel.h"
#include "common/error/grpc_status.h"
#include "common/text/result.h"

namespace velmoran {

inline constexpr std::string_view kLoginPath = "/query.QueryService/Login";
inline constexpr std::string_view kQueryPath = "/query.QueryService/Query";
inline constexpr std::string_view kLogoutPath = "/query.QueryService/Logout";

// Takes one answer message, in arrival order, as its own bytes (gRPC's buffer of it already let
// go); gives the decode failure's text when the message does not decode, which ends the call
// as Internal with that text. It may run out of memory (std::bad_alloc): the call is ended
// before that failure leaves grpc_call.
using GrpcMessageSink = std::function<std::optional<std::string>(std::string message)>;

// One call on `channel`: sends `body` as the one request message of `path` with no
// metadata and no deadline, hands every answer message to `sink` and reads the answer to
// its end. The channel's quota is first made what the answer of `path` may take. Only gRPC's
// own steps are kept from the batch's refusals (LibraryAllocations); copying a message and
// what the sink does are charged and refused as any step of ours. Fails with:
//  - Unknown when the channel has failed, before sending;
//  - the status of the server or of the transport when it is not OK, even after a message;
//  - Internal with the sink's text when a message does not decode;
//  - Internal when the answer holds no message.
Result<void, GrpcStatus> grpc_call(GrpcChannel& channel, std::string_view path,
                                   std::string_view body, const GrpcMessageSink& sink);

}  // namespace velmoran
