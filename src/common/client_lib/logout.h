// The logout: asks the server to close a session. Prints nothing; callers drop the result.
#pragma once

#include <cstdint>

#include "common/client_lib/grpc_query_service_client.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// Sends the session id with the Logout call. Fails with the conversion of a failed call's
// status, or with FailToCloseSession holding the answer's message when its status is not 0.
// The session and its channel stay with the caller.
Result<void> client_logout(QueryServiceClient& client, std::uint64_t session_id);

}  // namespace velmoran
