// Decoding of the answers of `query.QueryService`, each from the bytes of one received
// gRPC message. Unknown fields are skipped; a failure delivers nothing of the message.
#pragma once

#include <string_view>

#include "common/codec/protobuf_decode_failure.h"
#include "common/proto/messages_query.h"

namespace velmoran {

DecodeResult<LoginResponse> decode_login_response(std::string_view bytes);
DecodeResult<LogoutResponse> decode_logout_response(std::string_view bytes);
DecodeResult<ClientResponse> decode_client_response(std::string_view bytes);

}  // namespace velmoran
