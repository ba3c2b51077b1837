// The client of query.QueryService: Login, Query and Logout as typed calls over one channel.
#pragma once

#include "common/client_lib/grpc_channel.h"
#include "common/error/grpc_status.h"
#include "common/proto/messages_query.h"
#include "common/text/result.h"

namespace velmoran {

// The client of query.QueryService over the one channel of a session. Each call borrows
// it exclusively, so the calls of a session never overlap. The first answer message is the
// reply; further messages are decoded and dropped.
class QueryServiceClient {
 public:
  explicit QueryServiceClient(GrpcChannel channel);
  QueryServiceClient(QueryServiceClient&&) noexcept = default;
  QueryServiceClient& operator=(QueryServiceClient&&) noexcept = default;
  QueryServiceClient(const QueryServiceClient&) = delete;
  QueryServiceClient& operator=(const QueryServiceClient&) = delete;

  Result<LoginResponse, GrpcStatus> login(const LoginRequest& request);
  Result<ClientResponse, GrpcStatus> query(const ClientRequest& request);
  Result<LogoutResponse, GrpcStatus> logout(const LogoutRequest& request);

  GrpcChannel& channel() { return channel_; }

 private:
  GrpcChannel channel_;
};

}  // namespace velmoran
