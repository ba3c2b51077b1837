// The client of query.QueryService: Login, Query and Logout as typed calls over one channel.
#pragma once

#include "common/client_lib/grpc_channel.h"
#include "common/codec/protobuf_decode_failure.h"
#include "common/error/grpc_status.h"
#include "common/proto/messages_query.h"
#include "common/text/result.h"

namespace velmoran {

// The client of query.QueryService over the one channel of a session. Each call borrows
// it exclusively, so the calls of a session never overlap. The first answer message is the
// reply; further messages are checked as their full decode would check them, and dropped (a
// Query's by the walk that builds nothing). A Query reply keeps its protobuf data set as bytes
// (decode_client_answer); when the call fails after it, a data set that does not decode gives
// the status it would have given had it been decoded at once, found by that walk too. A Login's
// and a Logout's answer are bounded apart from a Query's, by what they keep (receive_bounds).
class QueryServiceClient {
 public:
  explicit QueryServiceClient(GrpcChannel channel);
  QueryServiceClient(QueryServiceClient&&) noexcept = default;
  QueryServiceClient& operator=(QueryServiceClient&&) noexcept = default;
  QueryServiceClient(const QueryServiceClient&) = delete;
  QueryServiceClient& operator=(const QueryServiceClient&) = delete;

  Result<LoginResponse, GrpcStatus> login(const LoginRequest& request);
  Result<ClientAnswer, GrpcStatus> query(const ClientRequest& request);
  Result<LogoutResponse, GrpcStatus> logout(const LogoutRequest& request);

  GrpcChannel& channel() { return channel_; }

 private:
  GrpcChannel channel_;
};

// The status of a call whose answer does not decode, Internal with the failure's text: what a
// call gives when a message fails to decode as it arrives, and what a Query reply's data set
// gives when it fails to decode later.
GrpcStatus undecodable_answer_status(const DecodeFailure& failure);

}  // namespace velmoran
