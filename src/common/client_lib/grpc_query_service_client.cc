#include "common/client_lib/grpc_query_service_client.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/client_lib/grpc_call.h"
#include "common/proto/messages_decode.h"
#include "common/proto/messages_encode.h"

namespace velmoran {
namespace {

// The first message is the reply; every later one must decode too, and is dropped.
template <typename Message, typename Decode>
Result<Message, GrpcStatus> unary_call(GrpcChannel& channel, std::string_view path,
                                       const std::string& body, Decode decode) {
  std::optional<Message> reply;
  auto keep_first = [&](std::string_view bytes) -> std::optional<std::string> {
    DecodeResult<Message> decoded = decode(bytes);
    if (!decoded.ok()) return decoded.error().text();
    if (!reply) reply.emplace(std::move(decoded).value());
    return std::nullopt;
  };
  TRY(grpc_call(channel, path, body, keep_first));
  return std::move(*reply);
}

}  // namespace

QueryServiceClient::QueryServiceClient(GrpcChannel channel) : channel_(std::move(channel)) {}

Result<LoginResponse, GrpcStatus> QueryServiceClient::login(const LoginRequest& request) {
  return unary_call<LoginResponse>(channel_, kLoginPath, encode_login_request(request),
                                   decode_login_response);
}

Result<ClientResponse, GrpcStatus> QueryServiceClient::query(const ClientRequest& request) {
  return unary_call<ClientResponse>(channel_, kQueryPath, encode_client_request(request),
                                    decode_client_response);
}

Result<LogoutResponse, GrpcStatus> QueryServiceClient::logout(const LogoutRequest& request) {
  return unary_call<LogoutResponse>(channel_, kLogoutPath, encode_logout_item(request),
                                    decode_logout_response);
}

}  // namespace velmoran
