/*
 * Drives login_with_config against a FakeServer whose Scenario answers each Login and Logout call
 * in order and records every request. The tests compare the recorded request bodies as hex, the
 * text written to the sink, the session fields and the exact error codes. The helpers give each
 * test a server, a config pointing at it, the first request's body and the expected connection
 * line. Each test starts its own server, so recorded requests never mix between tests.
 */
#include "common/client_lib/login.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/client_lib/logout.h"
#include "common/client_lib/password.h"
#include "fake_server/fake_server.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using fake::FakeServer;
using fake::hex_from_bytes;
using fake::kLoginMethod;
using fake::kLogoutMethod;
using fake::reply;
using fake::Scenario;
using ::velmoran::testing::hex_bytes;

// success, session_id 5, graph_id 2
constexpr const char* kGranted = "08 01 10 05 18 02";

// EXPECT_NE records a failure but lets the test go on.
std::unique_ptr<FakeServer> start(Scenario scenario) {
  std::unique_ptr<FakeServer> server = FakeServer::start(std::move(scenario));
  EXPECT_NE(server, nullptr);
  return server;
}

// Every other field keeps its ClientConfig default; the plain login relies on this when it expects
// batch_size 32.
ClientConfig root_config(const FakeServer& server) {
  ClientConfig config;
  config.user = "root";
  config.password = "pw";
  config.endpoint = server.endpoint();
  return config;
}

// The first recorded request must be the Login call; with no requests the empty result makes the
// caller's comparison fail instead of crashing.
std::string login_body(const FakeServer& server) {
  const auto requests = server.requests();
  EXPECT_FALSE(requests.empty());
  if (requests.empty()) return {};
  EXPECT_EQ(requests.front().method, kLoginMethod);
  return hex_from_bytes(requests.front().body);
}

// Matches the first line login_with_config writes before it parses anything.
std::string connect_line(const FakeServer& server) {
  return "connect to db http://" + server.endpoint() + "\n";
}

TEST(Login, PlainLoginAndLogout) {
  auto server =
      start(Scenario().add(kLoginMethod, reply(hex_bytes(kGranted))).add(kLogoutMethod, reply("")));
  std::string out;
  Result<LoginSession> session = login_with_config(root_config(*server), OutputSink(out));
  ASSERT_TRUE(session.ok()) << error_code_debug(session.error());
  EXPECT_EQ(login_body(*server), "0a 04 72 6f 6f 74 12 02 70 77 28 01");
  EXPECT_EQ(session->user, "root");
  EXPECT_EQ(session->session_id, 5u);
  EXPECT_EQ(session->graph_id, 2u);
  EXPECT_EQ(session->batch_size, 32);
  EXPECT_EQ(out, connect_line(*server) + "Welcome to Velmoran\nCurrent Graph is: None\n");

  // The session's client and id are enough to log out over the same channel.
  EXPECT_TRUE(client_logout(session->client, session->session_id).ok());
  const auto requests = server->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, kLogoutMethod);
  // The Logout body carries the session id granted by the login answer.
  EXPECT_EQ(hex_from_bytes(requests[1].body), "08 05");
  // Logout adds nothing to the output.
  EXPECT_EQ(out, connect_line(*server) + "Welcome to Velmoran\nCurrent Graph is: None\n");
}

TEST(Login, RequestCarriesConfiguredFields) {
  struct Case {
    const char* name;
    void (*configure)(ClientConfig&);
    std::string body;
    std::string graph_line;
  };
  // Each expected body differs from the plain login body only by the bytes the case's field adds
  // or removes, so a case isolates one field.
  const Case cases[] = {
      {"graph id without name", [](ClientConfig& c) { c.graph_id = 7; },
       "0a 04 72 6f 6f 74 12 02 70 77 18 07 28 01", "Current Graph is: None\n"},
      {"graph id 0 is sent", [](ClientConfig& c) { c.graph_id = 0; },
       "0a 04 72 6f 6f 74 12 02 70 77 18 00 28 01", "Current Graph is: None\n"},
      {"both graph fields",
       [](ClientConfig& c) {
         c.graph_id = 1;
         c.graph_name = "g";
       },
       "0a 04 72 6f 6f 74 12 02 70 77 18 01 22 01 67 28 01", "Current Graph is: g\n"},
      {"no_auth false is sent", [](ClientConfig& c) { c.no_auth = false; },
       "0a 04 72 6f 6f 74 12 02 70 77 28 01 30 00", "Current Graph is: None\n"},
      {"no_auth true", [](ClientConfig& c) { c.no_auth = true; },
       "0a 04 72 6f 6f 74 12 02 70 77 28 01 30 01", "Current Graph is: None\n"},
      {"empty magic key leaves the password", [](ClientConfig& c) { c.magic_key = ""; },
       "0a 04 72 6f 6f 74 12 02 70 77 28 01", "Current Graph is: None\n"},
      {"empty user and password are left out",
       [](ClientConfig& c) {
         c.user.clear();
         c.password.clear();
       },
       "28 01", "Current Graph is: None\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer names another graph: the configured name is what is shown.
    auto server =
        start(Scenario().add(kLoginMethod, reply(hex_bytes("08 01 10 05 18 02 22 01 78"))));
    ClientConfig config = root_config(*server);
    c.configure(config);
    std::string out;
    Result<LoginSession> session = login_with_config(config, OutputSink(out));
    ASSERT_TRUE(session.ok()) << error_code_debug(session.error());
    // The session keeps the server's graph id whatever graph id the case configures.
    EXPECT_EQ(session->graph_id, 2u);
    EXPECT_EQ(login_body(*server), c.body);
    EXPECT_EQ(out, connect_line(*server) + "Welcome to Velmoran\n" + c.graph_line);
  }
}

TEST(Login, MagicKeyEncryptsThePassword) {
  auto server = start(Scenario().add(kLoginMethod, reply(hex_bytes(kGranted))));
  ClientConfig config = root_config(*server);
  config.password = "password";
  config.magic_key = "secret";
  std::string out;
  ASSERT_TRUE(login_with_config(config, OutputSink(out)).ok());
  // login_body gives hex, so hex_bytes turns it back into raw bytes to search for text in it.
  const std::string sent = hex_bytes(login_body(*server));
  EXPECT_NE(sent.find("Pccy0QvCw4ABzrdDguLmdw=="), std::string::npos);
  EXPECT_EQ(sent.find("password"), std::string::npos);
}

TEST(Login, BatchSizePassesUnchecked) {
  // Zero ids pass because missing_ids checks only that the ids are present, not their values.
  auto server = start(Scenario().add(kLoginMethod, reply(hex_bytes("08 01 10 00 18 00"))));
  ClientConfig config = root_config(*server);
  config.batch_size = -4;
  std::string out;
  Result<LoginSession> session = login_with_config(config, OutputSink(out));
  ASSERT_TRUE(session.ok());
  EXPECT_EQ(session->batch_size, -4);
  EXPECT_EQ(session->session_id, 0u);
  EXPECT_EQ(session->graph_id, 0u);
}

// The banner flag tells whether the failure comes after the welcome line: refusals stop before it,
// missing ids stop after it.
TEST(Login, RefusedAnswers) {
  struct Case {
    std::string answer_hex;
    ErrorCode error;
    bool banner;
  };
  const Case cases[] = {
      {"10 05", ErrorCode::AuthError("Authentication failed!"), false},
      {"10 00", ErrorCode::AuthError("Authentication failed!"), false},
      {"", ErrorCode::GraphNotFound("Graph not found while login, please check your config file"),
       false},
      {"08 01", ErrorCode::UnknownError("invalid session id..."), true},
      {"08 01 18 02", ErrorCode::UnknownError("invalid session id..."), true},
      {"08 01 10 05", ErrorCode::UnknownError("invalid instance id..."), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer_hex);
    auto server = start(Scenario().add(kLoginMethod, reply(hex_bytes(c.answer_hex))));
    std::string out;
    Result<LoginSession> session = login_with_config(root_config(*server), OutputSink(out));
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(error_code_debug(session.error()), error_code_debug(c.error));
    EXPECT_EQ(out, connect_line(*server) + (c.banner ? "Welcome to Velmoran\n" : ""));
  }
}

// An answer with no message and a status answer both end before any banner, so only the connection
// line is written.
TEST(Login, FailedCallGivesTheStatusConversion) {
  struct Case {
    fake::Answer answer;
    ErrorCode error;
  };
  fake::Answer no_message;
  const Case cases[] = {
      {no_message, ErrorCode::GrpcStatusError("Code = 13, message = Missing response message.")},
      {fake::status(16, "who"), ErrorCode::GrpcStatusError("Code = 16, message = who")},
      {fake::status(2, "SCHEMA_NOT_FOUND: graph g1"), ErrorCode::SchemaNotFound("graph g1")},
  };
  for (const Case& c : cases) {
    auto server = start(Scenario().add(kLoginMethod, c.answer));
    std::string out;
    Result<LoginSession> session = login_with_config(root_config(*server), OutputSink(out));
    ASSERT_FALSE(session.ok());
    EXPECT_EQ(error_code_debug(session.error()), error_code_debug(c.error));
    EXPECT_EQ(out, connect_line(*server));
  }
}

// Logs in with `config` and expects the transport error after the connection line alone.
void expect_transport_error(const ClientConfig& config) {
  std::string out;
  Result<LoginSession> session = login_with_config(config, OutputSink(out));
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(error_code_debug(session.error()),
            error_code_debug(ErrorCode::GrpcTransportError("gRPC error: transport error")));
  EXPECT_EQ(out, "connect to db http://" + config.endpoint + "\n");
}

// Each endpoint fails in parse_http_uri: a space before the colon, an empty host, an empty
// endpoint, and a doubled scheme whose host "http" has an empty port.
TEST(Login, UnparsableEndpointSendsNothing) {
  auto server = start(Scenario().add(kLoginMethod, reply(hex_bytes(kGranted))));
  for (const std::string& endpoint : {"127.0.0.1 :" + std::to_string(server->port()),
                                      std::string(":") + std::to_string(server->port()),
                                      std::string(""), "http://" + server->endpoint()}) {
    SCOPED_TRACE(endpoint);
    ClientConfig config = root_config(*server);
    config.endpoint = endpoint;
    expect_transport_error(config);
  }
  // Checked after the loop, so the assertion covers every endpoint at once.
  EXPECT_TRUE(server->requests().empty());
}

TEST(Login, ClosedPortIsATransportError) {
  auto server = start(Scenario());
  ClientConfig config = root_config(*server);
  // The server is gone before the login, so its port no longer answers and connect fails.
  server.reset();
  expect_transport_error(config);
}

TEST(Login, ZeroConnectTimeoutNeverWaits) {
  auto server = start(Scenario().add(kLoginMethod, reply(hex_bytes(kGranted))));
  ClientConfig config = root_config(*server);
  config.connect_timeout = 0;
  // With no time allowed the connection is never made, so Login is never sent.
  expect_transport_error(config);
  EXPECT_TRUE(server->requests().empty());
}

TEST(Login, SecondLoginOpensItsOwnChannel) {
  auto server = start(Scenario()
                          .add(kLoginMethod, reply(hex_bytes(kGranted)))
                          .add(kLoginMethod, reply(hex_bytes("08 01 10 06 18 02")))
                          .add(kLogoutMethod, reply(""))
                          .add(kLogoutMethod, reply("")));
  std::string out;
  Result<LoginSession> first = login_with_config(root_config(*server), OutputSink(out));
  Result<LoginSession> second = login_with_config(root_config(*server), OutputSink(out));
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->session_id, 6u);
  // The earlier session's channel is still usable until its owner drops it.
  EXPECT_TRUE(client_logout(first->client, first->session_id).ok());
  EXPECT_TRUE(client_logout(second->client, second->session_id).ok());
}

}  // namespace
}  // namespace velmoran
