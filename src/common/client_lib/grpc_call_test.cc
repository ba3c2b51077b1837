/*
 * Tests grpc_call and GrpcChannel against a fake server that is started per test with a scenario
 * of answers for each method. Most calls go through QueryServiceClient. The tests then check what
 * the server recorded (method, body, metadata, peer) or the status the call gave back.
 * GrpcCallTest keeps the server and client as members, so connect_with_query_answer can replace
 * both for each row of a table. The last tests run calls under a BatchBudget that refuses
 * allocations, and expect each call to throw std::bad_alloc while the same channel serves the next
 * call. The GrpcChannelTest cases cover failed connects, proxy and logging variables in the
 * environment, the reconnect settings made from a connect time-out, and the target string.
 */
#include "common/client_lib/grpc_call.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <thread>

#include "common/client_lib/grpc_channel_internal.h"
#include "common/client_lib/grpc_query_service_client.h"
#include "common/memory/batch_budget.h"
#include "common/proto/messages_decode.h"
#include "fake_server/fake_server.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using fake::hex_from_bytes;
using ::velmoran::testing::hex_bytes;

// A fixed request whose encoding the first test compares byte for byte; changing any field here
// changes the body that test expects.
ClientRequest statement_request() {
  ClientRequest request;
  request.graph_id = 3;
  request.statement = "match (n) return n";
  request.session_id = 7;
  request.query_option = 0;
  request.batch_size = 100;
  return request;
}

// Runs the real decoder on bytes that must not decode, so the failure rows expect the decoder's
// own text rather than a copy of it; bytes that decode after all fail the EXPECT and yield an
// empty expected text.
std::string decode_failure_text(std::string_view bytes) {
  DecodeResult<ClientResponse> decoded = decode_client_response(bytes);
  EXPECT_FALSE(decoded.ok());
  return decoded.ok() ? std::string() : decoded.error().text();
}

// Owns the fake server and the client between the steps of a test, so a table test can reconnect
// for every row.
class GrpcCallTest : public ::testing::Test {
 protected:
  // Starts a server that answers Query with `answer` and a client connected to it.
  QueryServiceClient& connect_with_query_answer(fake::Answer answer) {
    // Assigning server_ destroys any earlier server before the earlier client is replaced below.
    server_ = fake::FakeServer::start(fake::Scenario().add(fake::kQueryMethod, std::move(answer)));
    EXPECT_NE(server_, nullptr);
    GrpcChannel channel =
        GrpcChannel::open("127.0.0.1", static_cast<std::uint16_t>(server_->port()));
    // A failed connect is recorded but does not stop the test; the client is still built, and its
    // call then reports the failure.
    EXPECT_TRUE(channel.connect(60));
    // emplace destroys any earlier client first; its channel is given up through GrpcChannel's
    // destructor.
    client_.emplace(std::move(channel));
    return *client_;
  }

  std::unique_ptr<fake::FakeServer> server_;
  std::optional<QueryServiceClient> client_;
};

TEST_F(GrpcCallTest, SendsTheEncodedRequestOnItsPathWithoutMetadataOfItsOwn) {
  // The test's assertions below read this answer as state 3 and stmt_id 9.
  QueryServiceClient& client = connect_with_query_answer(fake::reply(hex_bytes("08 03 28 09")));
  Result<ClientAnswer, GrpcStatus> answer = client.query(statement_request());
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(answer->state, 3);
  EXPECT_EQ(answer->stmt_id, 9u);

  // The fake server records every request it took, in arrival order; one call must give exactly
  // one.
  std::vector<fake::Request> requests = server_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "/query.QueryService/Query");
  // The expected bytes are the encoding of statement_request().
  EXPECT_EQ(hex_from_bytes(requests[0].body),
            "08 03 12 12 6d 61 74 63 68 20 28 6e 29 20 72 65 74 75 72 6e 20 6e 20 07 28 00 30 64");
  // rfind(prefix, 0) == 0 tests for the "grpc-" prefix: only gRPC's own keys and user-agent may
  // appear, which shows grpc_call adds no metadata.
  bool user_agent = false;
  for (const auto& [key, value] : requests[0].metadata) {
    user_agent |= key == "user-agent";
    EXPECT_TRUE(key == "user-agent" || key.rfind("grpc-", 0) == 0) << key << ": " << value;
  }
  EXPECT_TRUE(user_agent);
}

// Login and Logout each use their own path and send their own encoding, on a client whose channel
// was never connected beforehand.
TEST_F(GrpcCallTest, EachRpcHasItsPath) {
  server_ = fake::FakeServer::start(
      fake::Scenario()
          .add(fake::kLoginMethod, fake::reply(hex_bytes("08 01 10 05 18 02")))
          .add(fake::kLogoutMethod, fake::reply(hex_bytes("08 ff ff ff ff 0f"))));
  ASSERT_NE(server_, nullptr);
  QueryServiceClient client(
      GrpcChannel::open("127.0.0.1", static_cast<std::uint16_t>(server_->port())));

  Result<LoginResponse, GrpcStatus> login =
      client.login(LoginRequest{"root", "pw", {}, {}, true, {}});
  ASSERT_TRUE(login.ok()) << login.error().message;
  EXPECT_EQ(login->session_id, 5u);
  EXPECT_EQ(login->graph_id, 2u);
  Result<LogoutResponse, GrpcStatus> logout = client.logout(LogoutRequest{5});
  ASSERT_TRUE(logout.ok()) << logout.error().message;
  // The Logout reply's status field comes back as -1.
  EXPECT_EQ(logout->status, -1);

  std::vector<fake::Request> requests = server_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "/query.QueryService/Login");
  EXPECT_EQ(hex_from_bytes(requests[0].body), "0a 04 72 6f 6f 74 12 02 70 77 28 01");
  EXPECT_EQ(requests[1].method, "/query.QueryService/Logout");
  EXPECT_EQ(hex_from_bytes(requests[1].body), "08 05");
}

// Two scenario entries, one for each client's Logout. Different peers show that each channel
// opened its own connection (channel_arguments sets GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL).
TEST_F(GrpcCallTest, EachChannelHasAConnectionOfItsOwn) {
  server_ = fake::FakeServer::start(fake::Scenario()
                                        .add(fake::kLogoutMethod, fake::reply(""))
                                        .add(fake::kLogoutMethod, fake::reply("")));
  ASSERT_NE(server_, nullptr);
  const auto port = static_cast<std::uint16_t>(server_->port());
  QueryServiceClient first(GrpcChannel::open("127.0.0.1", port));
  QueryServiceClient second(GrpcChannel::open("127.0.0.1", port));
  ASSERT_TRUE(first.logout(LogoutRequest{1}).ok());
  ASSERT_TRUE(second.logout(LogoutRequest{2}).ok());
  std::vector<fake::Request> requests = server_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].peer, requests[1].peer);
}

// The scenario holds one Query answer. The second call finds none left, and the fake server ends
// it with code 12 and its own message.
TEST_F(GrpcCallTest, CallsBeyondTheScenarioAreUnimplemented) {
  QueryServiceClient& client = connect_with_query_answer(fake::reply(hex_bytes("08 03")));
  ASSERT_TRUE(client.query(statement_request()).ok());
  Result<ClientAnswer, GrpcStatus> second = client.query(statement_request());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().code, 12);
  EXPECT_EQ(second.error().message, "fake server: no answer left for /query.QueryService/Query");
}

// The answer waits an hour, and the server is shut down as soon as the request arrives. The call
// must end with a non-zero status rather than wait out the delay.
TEST_F(GrpcCallTest, ServerStoppingDuringADelayEndsTheCall) {
  fake::Answer answer = fake::reply(hex_bytes("08 03"));
  answer.delay = std::chrono::hours(1);
  std::promise<void> request_arrived;
  server_ = fake::FakeServer::start(fake::Scenario().add(fake::kQueryMethod, answer),
                                    [&](const fake::Request&) { request_arrived.set_value(); });
  ASSERT_NE(server_, nullptr);
  QueryServiceClient client(
      GrpcChannel::open("127.0.0.1", static_cast<std::uint16_t>(server_->port())));
  std::thread stopper([&] {
    request_arrived.get_future().wait();
    server_->shutdown();
  });
  Result<ClientAnswer, GrpcStatus> result = client.query(statement_request());
  stopper.join();
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().code, 0);
}

// The final status is set first, and then the messages are appended in the order given; with no
// messages the answer carries only the status.
fake::Answer with_messages(std::vector<std::string> hex_messages, int code = 0,
                           std::string message = {}) {
  fake::Answer answer = fake::status(code, std::move(message));
  for (const std::string& hex : hex_messages) answer.messages.push_back(hex_bytes(hex));
  return answer;
}

// One answer that must succeed; data_size is the length of the data the reply must carry.
struct GoodAnswer {
  const char* name;
  fake::Answer answer;
  std::size_t data_size;
};

std::vector<GoodAnswer> good_answers() {
  fake::Answer delayed = fake::reply(hex_bytes("08 03"));
  delayed.delay = std::chrono::milliseconds(50);
  fake::Answer with_trailer = fake::reply(hex_bytes("08 03"));
  with_trailer.trailers = {{"x-extra", "yes"}};
  // Above the 4 MiB that gRPC would accept by default.
  const std::size_t large = std::size_t{5} << 20;
  return {
      {"ExtraMessagesAreDecodedAndDropped", with_messages({"08 03", "08 01", "08 02 22 01 78"}), 0},
      {"DelayedAnswer", delayed, 0},
      {"TrailersAfterTheMessage", with_trailer, 0},
      {"LargeMessage", fake::reply(hex_bytes("08 03 22 80 80 c0 02") + std::string(large, 'x')),
       large},
  };
}

// Each row reconnects through the fixture, so a row never shares its server or channel with the
// row before it.
TEST_F(GrpcCallTest, TheFirstMessageOfAnAnswerEndingWithStatusZeroIsTheReply) {
  for (const GoodAnswer& row : good_answers()) {
    SCOPED_TRACE(row.name);
    Result<ClientAnswer, GrpcStatus> result =
        connect_with_query_answer(row.answer).query(statement_request());
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result->state, 3);
    EXPECT_EQ(result->data.size(), row.data_size);
  }
}

struct FailedAnswer {
  const char* name;
  fake::Answer answer;
  GrpcStatus expected;
};

// An answer whose status arrives without any message.
fake::Answer trailers_only(int code, std::string message) {
  fake::Answer answer = fake::status(code, std::move(message));
  answer.trailers_only = true;
  return answer;
}

// Codes used: 2 Unknown, 5 NotFound, 12 Unimplemented, 13 Internal, 14 Unavailable. A status after
// a message still fails the call.
std::vector<FailedAnswer> failed_answers() {
  fake::Answer compressed = fake::reply(hex_bytes("08 03"));
  compressed.compression = "gzip";
  return {
      {"NoMessage", with_messages({}), {13, "Missing response message."}},
      {"TrailersOnlyOk", trailers_only(0, ""), {13, "Missing response message."}},
      {"TrailersOnlyStatus",
       trailers_only(2, "SCHEMA_NOT_FOUND: graph g1"),
       {2, "SCHEMA_NOT_FOUND: graph g1"}},
      {"StatusAfterMessage", with_messages({"08 03"}, 5, "not here"), {5, "not here"}},
      {"StatusAfterTwoMessages", with_messages({"08 03", "08 01"}, 2, "late"), {2, "late"}},
      // Only identity is accepted: a compressed answer is refused before its message.
      {"CompressedAnswer", compressed, {12, "Compression algorithm 'gzip' is disabled."}},
      {"StatusWithoutMessage", with_messages({}, 14, "unavailable"), {14, "unavailable"}},
      {"StatusTextNotUtf8", with_messages({}, 5, "a\xff"), {5, "a\xef\xbf\xbd"}},
      {"UndecodableFirst", with_messages({"ff"}), {13, decode_failure_text(hex_bytes("ff"))}},
      {"UndecodableExtra",
       with_messages({"08 03", "12 05 0a"}),
       {13, decode_failure_text(hex_bytes("12 05 0a"))}},
      // The decode failure ends the call before the trailers are read.
      {"UndecodableBeforeStatus",
       with_messages({"ff"}, 5, "later"),
       {13, decode_failure_text(hex_bytes("ff"))}},
  };
}

TEST_F(GrpcCallTest, FailedAnswersGiveTheirStatus) {
  for (const FailedAnswer& row : failed_answers()) {
    SCOPED_TRACE(row.name);
    Result<ClientAnswer, GrpcStatus> result =
        connect_with_query_answer(row.answer).query(statement_request());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, row.expected.code);
    EXPECT_EQ(result.error().message, row.expected.message);
  }
}

// Pins the decoder's text for bytes that hold an invalid varint, which the failure table relies
// on.
TEST(GrpcCallDecodeText, UndecodableMessageCarriesTheDecoderText) {
  EXPECT_EQ(decode_failure_text(hex_bytes("ff")),
            "failed to decode Protobuf message: invalid varint");
}

// A bound socket that never listens: connecting to its port is refused.
class ClosedPort {
 public:
  // The port field is left at 0, so bind picks a free loopback port, which getsockname reads back.
  // With no listen, a connect to it is refused.
  ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  // Closing the socket releases the port at the end of the test.
  ~ClosedPort() { close(fd_); }
  std::uint16_t port() const { return port_; }

 private:
  int fd_;
  std::uint16_t port_ = 0;
};

// The refused connection is reported at once as a failure (wait_until_ready stops on
// TRANSIENT_FAILURE), so a 10 s time-out is not waited out.
TEST(GrpcChannelTest, ClosedPortFailsToConnectAndLaterCallsAreNotSent) {
  ClosedPort closed;
  GrpcChannel channel = GrpcChannel::open("127.0.0.1", closed.port());
  EXPECT_FALSE(channel.connect(10));
  EXPECT_FALSE(channel.ready_for_call());
  bool sink_called = false;
  Result<void, GrpcStatus> result = grpc_call(channel, kQueryPath, "", [&](std::string_view) {
    sink_called = true;
    return std::optional<std::string>();
  });
  ASSERT_FALSE(result.ok());
  // Per grpc_call's contract, a failed channel gives Unknown before anything is sent, so the sink
  // is never reached.
  EXPECT_EQ(result.error().code, 2);
  EXPECT_EQ(result.error().message, "Service was not ready: transport error");
  EXPECT_FALSE(sink_called);
}

// Without connect(), the failure comes from the call's own transport and gives 14 rather than the
// not-ready Unknown.
TEST(GrpcChannelTest, CallOnAnUnconnectedChannelToAClosedPortFailsInTransport) {
  ClosedPort closed;
  QueryServiceClient client(GrpcChannel::open("127.0.0.1", closed.port()));
  Result<LogoutResponse, GrpcStatus> result = client.logout(LogoutRequest{5});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, 14);
}

// Sets environment variables for the length of a test.
class ScopedEnvironment {
 public:
  // Each variable is set with overwrite; the destructor unsets each name.
  explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> variables)
      : variables_(std::move(variables)) {
    for (const auto& [name, value] : variables_) setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : variables_) unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::string>> variables_;
};

// The proxy variables point at a closed port, so a channel that used them could not connect. The
// no-proxy variables are cleared so that no exclusion hides the proxy. channel_arguments disables
// the HTTP proxy.
TEST(GrpcChannelTest, AProxyOfTheEnvironmentIsNotUsed) {
  ClosedPort proxy;
  std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
  ScopedEnvironment environment(
      {{"grpc_proxy", proxy_url}, {"https_proxy", proxy_url}, {"http_proxy", proxy_url}});
  unsetenv("no_grpc_proxy");
  unsetenv("no_proxy");
  std::unique_ptr<fake::FakeServer> server = fake::FakeServer::start(fake::Scenario());
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(
      GrpcChannel::open("127.0.0.1", static_cast<std::uint16_t>(server->port())).connect(60));
}

// The environment asks gRPC for its fullest output. The channel is opened and destroyed inside the
// block, so its teardown is captured too. open_channel installs a log function that discards
// everything.
TEST(GrpcChannelTest, GrpcsOwnLoggingIsSilenced) {
  ScopedEnvironment environment({{"GRPC_VERBOSITY", "DEBUG"}, {"GRPC_TRACE", "all"}});
  ClosedPort closed;
  ::testing::internal::CaptureStderr();
  {
    GrpcChannel channel = GrpcChannel::open("127.0.0.1", closed.port());
    EXPECT_FALSE(channel.connect(60));
    EXPECT_FALSE(grpc_call(channel, kQueryPath, "", [](std::string_view) {
                   return std::optional<std::string>();
                 }).ok());
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// wait_until_ready checks the deadline before each wait, so a time-out of 0 fails even against a
// listening server.
TEST(GrpcChannelTest, ZeroTimeoutNeverConnects) {
  std::unique_ptr<fake::FakeServer> server = fake::FakeServer::start(fake::Scenario());
  ASSERT_NE(server, nullptr);
  GrpcChannel channel = GrpcChannel::open("127.0.0.1", static_cast<std::uint16_t>(server->port()));
  EXPECT_FALSE(channel.connect(0));
}

// The integer setting `key` of the channel arguments, or -1.
int channel_setting(const grpc::ChannelArguments& arguments, std::string_view key) {
  const grpc_channel_args settings = arguments.c_channel_args();
  for (std::size_t i = 0; i < settings.num_args; ++i) {
    if (settings.args[i].key == key) return settings.args[i].value.integer;
  }
  return -1;
}

// Both settings are max(capped time-out in ms, gRPC's figure): 40 s gives 40000 and keeps 120000,
// 200 s raises both, and 4294967295 s (4294967295000 ms) is capped at INT_MAX.
TEST(GrpcChannelTest, AConnectTimeoutAboveGrpcsOwnRaisesTheAttemptDeadlineAndBackOff) {
  constexpr int kMost = std::numeric_limits<int>::max();
  const struct {
    std::uint32_t timeout_seconds;
    int attempt_ms;
    int back_off_ms;
  } cases[] = {
      {0, 20000, 120000},    {10, 20000, 120000},         {40, 40000, 120000},
      {200, 200000, 200000}, {4294967295u, kMost, kMost},
  };
  for (const auto& c : cases) {
    // channel_arguments emplaces the quota it attaches to the arguments, so it is kept here for as
    // long as they are read.
    std::optional<grpc::ResourceQuota> quota;
    const grpc::ChannelArguments arguments =
        channel_arguments(c.timeout_seconds, receive_bounds(std::nullopt), quota);
    EXPECT_EQ(channel_setting(arguments, GRPC_ARG_MIN_RECONNECT_BACKOFF_MS), c.attempt_ms)
        << c.timeout_seconds;
    EXPECT_EQ(channel_setting(arguments, GRPC_ARG_MAX_RECONNECT_BACKOFF_MS), c.back_off_ms)
        << c.timeout_seconds;
  }
}

TEST(GrpcChannelTest, TargetNamesTheDnsSchemeHostAndPort) {
  EXPECT_EQ(GrpcChannel::open("127.0.0.1", 80).target(), "dns:///127.0.0.1:80");
  EXPECT_EQ(GrpcChannel::open("[::1]", 9000).target(), "dns:///[::1]:9000");
}

// Our steps on an answer are the batch's and may run out of memory; the call is ended before
// the failure leaves it, and the channel serves the next call (LeakSanitizer checks the rest).
TEST_F(GrpcCallTest, AnAllocationFailureOfOursEndsTheCallAndTheChannelGoesOn) {
  // 4 << 20 is 4,194,304 bytes of 'x' after the prefix; the last assertion expects exactly that
  // much data.
  const std::string large = hex_bytes("22 80 80 80 02") + std::string(4 << 20, 'x');
  // One answer for each of the three calls below: the throwing sink, the refused budget and the
  // final query.
  server_ = fake::FakeServer::start(fake::Scenario()
                                        .add(fake::kQueryMethod, with_messages({"08 03", "08 01"}))
                                        .add(fake::kQueryMethod, fake::reply(large))
                                        .add(fake::kQueryMethod, fake::reply(large)));
  ASSERT_NE(server_, nullptr);
  QueryServiceClient client(
      GrpcChannel::open("127.0.0.1", static_cast<std::uint16_t>(server_->port())));
  const GrpcMessageSink failing = [](std::string) -> std::optional<std::string> {
    throw std::bad_alloc();
  };
  // The sink throws at the first message; grpc_call ends the call and lets the exception through.
  EXPECT_THROW((void)grpc_call(client.channel(), kQueryPath, "", failing), std::bad_alloc);
  {
    // The joined answer is ours: a budget below it refuses it.
    const BatchBudget budget({.bytes = std::size_t{1} << 20});
    EXPECT_THROW((void)client.query(statement_request()), std::bad_alloc);
  }
  Result<ClientAnswer, GrpcStatus> answer = client.query(statement_request());
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(answer->data.size(), std::size_t{4} << 20);
}

// A step of ours that fails at a later message, the call's reading still under way, ends the
// call too, as it would end at the first.
TEST_F(GrpcCallTest, AnAllocationFailureAtALaterMessageEndsTheCallAndTheChannelGoesOn) {
  server_ = fake::FakeServer::start(
      fake::Scenario()
          .add(fake::kQueryMethod, with_messages({"08 03", "08 01", "08 02"}))
          .add(fake::kQueryMethod, with_messages({"08 03 22 01 78", "08 01"})));
  ASSERT_NE(server_, nullptr);
  QueryServiceClient client(
      GrpcChannel::open("127.0.0.1", static_cast<std::uint16_t>(server_->port())));
  // The first answer has three messages, so the throw at the second comes while the answer is
  // still being read; messages == 2 shows the sink is not called again after it.
  int messages = 0;
  const GrpcMessageSink failing_at_the_second = [&](std::string) -> std::optional<std::string> {
    if (++messages == 2) throw std::bad_alloc();
    return std::nullopt;
  };
  EXPECT_THROW((void)grpc_call(client.channel(), kQueryPath, "", failing_at_the_second),
               std::bad_alloc);
  EXPECT_EQ(messages, 2);
  // The second answer gives "x" as the data of its first message.
  Result<ClientAnswer, GrpcStatus> answer = client.query(statement_request());
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(answer->data, "x");
}

// Each allocation of a call refused in turn, by each way a count refuses: where it falls on a
// step of ours (the request, the copy of a message, its decode, the check of the later one)
// the call ends with std::bad_alloc, having ended as gRPC allows; where it falls on gRPC's, it
// is not refused. Either way the channel serves the next call (LeakSanitizer checks the rest).
// Where the k-th allocation falls varies from run to run with gRPC's own: the verdict does not.
TEST_F(GrpcCallTest, EachRefusedAllocationOfACallEndsItAndTheChannelGoesOn) {
  // Past what a string holds in place, so that their copies and the data kept allocate.
  const std::string data(32, 'd');
  // Two messages, each with a 32-byte data field; a successful query keeps the first message's
  // data.
  const fake::Answer answer =
      with_messages({"08 03 22 20 " + hex_from_bytes(data), "08 01 22 20 " + hex_from_bytes(data)});
  for (const CountRefusal refusal : {CountRefusal::FromLimitOn, CountRefusal::AtLimitOnly}) {
    // A pass with an unlimited budget counts the allocations one call asks for, granted and
    // refused together.
    std::uint64_t asked = 0;
    {
      QueryServiceClient& client = connect_with_query_answer(answer);
      const BatchBudget counted({.bytes = std::numeric_limits<std::size_t>::max()});
      ASSERT_TRUE(client.query(statement_request()).ok());
      asked = counted.allocations() + counted.refused();
    }
    fake::Scenario scenario;
    // At least two answers for each k (the refused call and the one after it), plus slack.
    for (std::uint64_t k = 0; k <= 2 * asked + 2; ++k) scenario.add(fake::kQueryMethod, answer);
    server_ = fake::FakeServer::start(std::move(scenario));
    ASSERT_NE(server_, nullptr);
    QueryServiceClient client(
        GrpcChannel::open("127.0.0.1", static_cast<std::uint16_t>(server_->port())));
    std::uint64_t ended_by_a_refusal = 0;
    for (std::uint64_t k = 0; k < asked; ++k) {
      SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(asked));
      // Each k has exactly two outcomes: the query completes with the right data, or it throws
      // std::bad_alloc.
      try {
        // allocations = k sets where the count refuses; how many later allocations are refused as
        // well depends on the refusal mode.
        const BatchBudget budget({.bytes = std::numeric_limits<std::size_t>::max(),
                                  .allocations = k,
                                  .count_refusal = refusal});
        const Result<ClientAnswer, GrpcStatus> cut = client.query(statement_request());
        ASSERT_TRUE(cut.ok()) << cut.error().message;
        EXPECT_EQ(cut->data, data);
      } catch (const std::bad_alloc&) {
        ++ended_by_a_refusal;
      }
      // Outside any budget, the same channel must still answer correctly.
      const Result<ClientAnswer, GrpcStatus> next = client.query(statement_request());
      ASSERT_TRUE(next.ok()) << next.error().message;
      EXPECT_EQ(next->data, data);
    }
    // At least one refused allocation must fall on a step of ours and end the call.
    EXPECT_GT(ended_by_a_refusal, 0u);
    // The counts vary from run to run with gRPC's own allocations, so they are printed, not
    // asserted.
    std::cout << "allocation-failure sweep of a call, "
              << (refusal == CountRefusal::FromLimitOn ? "from the k-th on" : "the k-th alone")
              << ": " << asked << " allocations, " << ended_by_a_refusal << " ended by a refusal\n";
  }
}

}  // namespace
}  // namespace velmoran
