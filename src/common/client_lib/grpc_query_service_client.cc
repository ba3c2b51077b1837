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

// The first message is the reply; every later one must decode too (in full), and is dropped.
template <typename Message, typename DecodeFirst, typename DecodeLater>
Result<void, GrpcStatus> reply_call(GrpcChannel& channel, std::string_view path,
                                    const std::string& body, std::optional<Message>& reply,
                                    DecodeFirst decode_first, DecodeLater decode_later) {
  auto keep_first = [&](std::string_view bytes) -> std::optional<std::string> {
    if (reply) {
      const auto later = decode_later(bytes);
      if (!later.ok()) return later.error().text();
      return std::nullopt;
    }
    DecodeResult<Message> decoded = decode_first(bytes);
    if (!decoded.ok()) return decoded.error().text();
    reply.emplace(std::move(decoded).value());
    return std::nullopt;
  };
  return grpc_call(channel, path, body, keep_first);
}

template <typename Message, typename Decode>
Result<Message, GrpcStatus> unary_call(GrpcChannel& channel, std::string_view path,
                                       const std::string& body, Decode decode) {
  std::optional<Message> reply;
  TRY(reply_call(channel, path, body, reply, decode, decode));
  return std::move(*reply);
}

}  // namespace

GrpcStatus undecodable_answer_status(const DecodeFailure& failure) {
  return GrpcStatus{kGrpcStatusInternal, failure.text()};
}

QueryServiceClient::QueryServiceClient(GrpcChannel channel) : channel_(std::move(channel)) {}

Result<LoginResponse, GrpcStatus> QueryServiceClient::login(const LoginRequest& request) {
  return unary_call<LoginResponse>(channel_, kLoginPath, encode_login_request(request),
                                   decode_login_response);
}

Result<ClientAnswer, GrpcStatus> QueryServiceClient::query(const ClientRequest& request) {
  std::optional<ClientAnswer> reply;
  Result<void, GrpcStatus> call = reply_call(channel_, kQueryPath, encode_client_request(request),
                                             reply, decode_client_answer, decode_client_response);
  if (!call.ok()) {
    if (reply) {
      if (const std::optional<DecodeFailure> first = kept_data_set_failure(*reply)) {
        return fail(undecodable_answer_status(*first));
      }
    }
    return fail(std::move(call).error());
  }
  return std::move(*reply);
}

Result<LogoutResponse, GrpcStatus> QueryServiceClient::logout(const LogoutRequest& request) {
  return unary_call<LogoutResponse>(channel_, kLogoutPath, encode_logout_item(request),
                                    decode_logout_response);
}

}  // namespace velmoran
