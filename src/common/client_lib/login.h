// The login: opens the one channel of a session and asks the server for a session.
#pragma once

#include <cstdint>
#include <string>

#include "common/client_lib/client_config.h"
#include "common/client_lib/grpc_query_service_client.h"
#include "common/client_lib/output_sink.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// What a successful login grants. The session owns the client and, through it, the channel,
// which closes when the session is dropped. It holds no password.
struct LoginSession {
  std::string user;           // the configured user
  QueryServiceClient client;  // over the channel this login opened
  std::uint64_t session_id = 0;
  std::uint32_t graph_id = 0;   // the server's, not the configured one
  std::int64_t batch_size = 0;  // the configured one, unchecked
};

// Logs in with a copy of the process-wide configuration (clone_global_config).
Result<LoginSession> client_login(const OutputSink& out);

// The login proper. Writes "connect to db http://{endpoint}" first, then, after a successful
// answer, "Welcome to Velmoran" and "Current Graph is: {configured graph name or None}", each
// line as its step is reached; a line that cannot be written ends the login with the
// failure's code (OutputFailure). Fails with:
//  - GrpcTransportError "gRPC error: transport error" when the URI does not parse (nothing is
//    sent and no name is looked up) or the connection cannot be made within connect_timeout;
//  - MemoryQuotaExceeded when no thread can start to wait for the connection;
//  - the conversion of the status of a failed Login call;
//  - AuthError, GraphNotFound or UnknownError when the answer refuses or lacks the session.
// Every new login opens a channel of its own; an earlier session is left to its owner.
Result<LoginSession> login_with_config(const ClientConfig& config, const OutputSink& out);

}  // namespace velmoran
