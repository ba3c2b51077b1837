/*
 * Implements the client's Login, Query and Logout calls on top of grpc_call. reply_call gives
 * grpc_call a callback that decodes the first answer message into `reply` and only checks each
 * later one; either step returns the decode failure's text or nullopt. unary_call serves Login and
 * Logout, checking later messages with their full decode. query checks later messages with
 * check_client_response instead, and reports a failure in its kept data set ahead of the call's
 * own status.
 */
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

// The first message is the reply; every later one must decode too (in full), and is dropped:
// `check_later` finds the failure its full decode would give without building it.
template <typename Message, typename DecodeFirst, typename CheckLater>
Result<void, GrpcStatus> reply_call(GrpcChannel& channel, std::string_view path,
                                    const std::string& body, std::optional<Message>& reply,
                                    DecodeFirst decode_first, CheckLater check_later) {
  auto keep_first = [&](std::string bytes) -> std::optional<std::string> {
    // Once a reply is kept, a later message is only checked and then dropped; the reply is never
    // replaced.
    if (reply) {
      const DecodeResult<void> later = check_later(bytes);
      if (!later.ok()) return later.error().text();
      return std::nullopt;
    }
    // The first message is moved into its decode, so its bytes are not copied into the reply.
    DecodeResult<Message> decoded = decode_first(std::move(bytes));
    if (!decoded.ok()) return decoded.error().text();
    reply.emplace(std::move(decoded).value());
    return std::nullopt;
  };
  return grpc_call(channel, path, body, keep_first);
}

// The later messages of a login or logout are small and rare: their full decode checks them.
template <typename Message, typename Decode>
Result<Message, GrpcStatus> unary_call(GrpcChannel& channel, std::string_view path,
                                       const std::string& body, Decode decode) {
  std::optional<Message> reply;
  // The decoded value is discarded, so a later message is built in full only to be checked.
  const auto check = [decode](std::string_view bytes) -> DecodeResult<void> {
    TRY(decode(bytes));
    return {};
  };
  TRY(reply_call(channel, path, body, reply, decode, check));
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
                                             reply, decode_client_answer, check_client_response);
  // The call failed, possibly after a reply was kept.
  if (!call.ok()) {
    if (reply) {
      // A kept data set that does not decode gives the status an immediate decode would have
      // given, in place of the call's own failure.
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
