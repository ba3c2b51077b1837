/*
 * Sends Logout for a session and maps a failed call, or a nonzero answer status, to an ErrorCode.
 */
#include "common/client_lib/logout.h"

#include "common/error/error_into.h"
#include "common/proto/messages_query.h"

namespace velmoran {

Result<void> client_logout(QueryServiceClient& client, std::uint64_t session_id) {
  Result<LogoutResponse, GrpcStatus> answer = client.logout(LogoutRequest{session_id});
  if (!answer.ok()) return fail(error_code_from_status(answer.error()));
  if (answer->status != 0) return fail(ErrorCode::FailToCloseSession(std::move(answer->msg)));
  return {};
}

}  // namespace velmoran
