/*
 * Logs in to the server named by the configured endpoint and turns the answer into a LoginSession.
 * login_with_config builds the request from the config, writes the connection line, parses the
 * URI, opens and connects a gRPC channel, sends Login, then checks the answer in two stages:
 * refusals before the welcome line, missing ids after it. The order of output writes relative to
 * these checks is what callers see on the sink. Every failure returns early through TRY or fail,
 * so later lines are never written.
 */
#include "common/client_lib/login.h"

#include <optional>
#include <utility>

#include "common/client_lib/http_uri.h"
#include "common/client_lib/password.h"
#include "common/error/error_into.h"
#include "common/proto/messages_query.h"

namespace velmoran {
namespace {

LoginRequest login_request(const ClientConfig& config) {
  LoginRequest request;
  request.user = config.user;
  // An absent magic key is passed as an empty key; the tests show an empty key sends the password
  // unchanged.
  request.password = prepare_login_password(config.password, config.magic_key.value_or(""));
  request.graph_id = config.graph_id;
  request.graph_name = config.graph_name;
  request.login_option = true;
  request.no_auth = config.no_auth;
  return request;
}

ErrorCode transport_error() {
  // Every unparsable URI maps to this one generic transport error, with no details.
  return error_code_from_transport_error(TransportError{TransportErrorKind::Transport, {}});
}

// The refusals an answer can carry; nothing when it grants a session.
std::optional<ErrorCode> refusal(const LoginResponse& answer) {
  if (!answer.success) {
    // A failed answer that still carries a session id is taken as a credential refusal; without
    // one it is taken as an unknown graph.
    if (answer.session_id) return ErrorCode::AuthError("Authentication failed!");
    return ErrorCode::GraphNotFound("Graph not found while login, please check your config file");
  }
  return std::nullopt;
}

std::optional<ErrorCode> missing_ids(const LoginResponse& answer) {
  if (!answer.session_id) return ErrorCode::UnknownError("invalid session id...");
  if (!answer.graph_id) return ErrorCode::UnknownError("invalid instance id...");
  return std::nullopt;
}

}  // namespace

Result<LoginSession> client_login(const OutputSink& out) {
  const ClientConfig config = clone_global_config();
  return login_with_config(config, out);
}

Result<LoginSession> login_with_config(const ClientConfig& config, const OutputSink& out) {
  const LoginRequest request = login_request(config);
  // The endpoint is taken as it is: a scheme already in it gets the prefix again.
  const std::string url = std::string(kHttpPrefix) + config.endpoint;
  TRY(out.write("connect to db " + url + "\n"));

  const std::optional<HttpAuthority> authority = parse_http_uri(url);
  if (!authority) return fail(transport_error());
  GrpcChannel channel = GrpcChannel::open(authority->host, authority->port, config.connect_timeout);
  TRY(channel.connect(config.connect_timeout));

  QueryServiceClient client(std::move(channel));
  Result<LoginResponse, GrpcStatus> answer = client.login(request);
  if (!answer.ok()) return fail(error_code_from_status(answer.error()));
  if (std::optional<ErrorCode> refused = refusal(*answer)) return fail(std::move(*refused));

  TRY(out.write("Welcome to Velmoran\n"));
  // Checked after the welcome line, so an answer that succeeds but lacks an id still prints the
  // banner before failing.
  if (std::optional<ErrorCode> missing = missing_ids(*answer)) return fail(std::move(*missing));
  TRY(out.write("Current Graph is: " + config.graph_name.value_or("None") + "\n"));
  // The graph id comes from the answer, while the user and batch size come from the config.
  return LoginSession{config.user, std::move(client), *answer->session_id, *answer->graph_id,
                      config.batch_size};
}

}  // namespace velmoran
