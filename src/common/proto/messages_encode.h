// Encoding of the requests of `query.QueryService` into message bodies (proto3: singular
// fields only when not zero or empty, optional fields whenever present, in tag order).
// gRPC adds the 5-byte message frame itself.
#pragma once

#include <string>

#include "common/proto/messages_query.h"

namespace velmoran {

std::string encode_login_request(const LoginRequest& request);
std::string encode_client_request(const ClientRequest& request);
std::string encode_logout_item(const LogoutRequest& request);

}  // namespace velmoran
