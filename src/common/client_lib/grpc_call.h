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

// Takes one answer message, in arrival order; gives the decode failure's text when the
// message does not decode, which ends the call with status 13 and that text.
using GrpcMessageSink = std::function<std::optional<std::string>(std::string_view message)>;

// One call on `channel`: sends `body` as the one request message of `path` with no
// metadata and no deadline, hands every answer message to `sink` and reads the answer to
// its end. Fails with:
//  - 2 "Service was not ready: transport error" when the channel has failed, before sending;
//  - the status of the server or of the transport when it is not 0, even after a message;
//  - 13 with the sink's text when a message does not decode;
//  - 13 "Missing response message." when the answer holds no message.
Result<void, GrpcStatus> grpc_call(GrpcChannel& channel, std::string_view path,
                                   std::string_view body, const GrpcMessageSink& sink);

}  // namespace velmoran
