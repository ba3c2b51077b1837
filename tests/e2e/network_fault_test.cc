// The faults that a real network, a dying server and a closed terminal bring: the client ends
// with the error line and the exit status of every such failure, never crashes or hangs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/fault_peer.h"
#include "e2e/harness.h"
#include "fake_server/batch_generator.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"

namespace velmoran::e2e {
namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kTransportErrorLine =
    "Error: GrpcTransportError(\"gRPC error: transport error\")\n";

fake::Answer login_answer() { return fake::login_reply(); }

// A login, `batches` Query answers of two rows each (state 1, the last 3), and a logout.
fake::Scenario batched_statement(std::uint32_t batches) {
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, login_answer());
  for (fake::Answer& answer :
       fake::generated_batches({fake::BatchEncoding::Protobuf, 2, {}, {}}, batches)) {
    scenario.add(fake::kQueryMethod, std::move(answer));
  }
  scenario.add(fake::kLogoutMethod, fake::reply(""));
  return scenario;
}

ClientRun client_run(const std::string& endpoint, std::vector<std::string> extra) {
  ClientRun run;
  run.args = connect_args(endpoint);
  run.args.insert(run.args.end(), extra.begin(), extra.end());
  run.time_limit = milliseconds(20000);
  return run;
}

std::string last_line(const std::string& text) {
  const std::size_t start = text.rfind('\n', text.size() < 2 ? 0 : text.size() - 2);
  return start == std::string::npos ? text : text.substr(start + 1);
}

// A run ended by a failed call: its status message (the gRPC layer's own text) ends the
// standard output as the error line, and the status with `code` is the run's error report.
void expect_failed_call(const ClientResult& result, int code) {
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  const std::string line = last_line(result.out);
  ASSERT_THAT(line, StartsWith("error: ")) << describe(result);
  const std::string message = line.substr(7, line.size() - 8);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(result.err, "Error: GrpcStatusError(\"Code = " + std::to_string(code) +
                            ", message = " + message + "\")\n")
      << describe(result);
}

TEST(NetworkFault, APeerThatAcceptsAndNeverAnswersFailsTheLoginAtTheConnectTimeout) {
  FaultPeer peer(PeerFault::Silent);
  const ClientResult result =
      run_client(client_run(peer.endpoint(), {"--connect-timeout", "1", "-q", "return 1"}));
  EXPECT_FALSE(result.timed_out) << describe(result);
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_EQ(result.out, "connect to db http://" + peer.endpoint() + "\n");
  EXPECT_EQ(result.err, kTransportErrorLine);
}

TEST(NetworkFault, APeerThatAnswersWithoutHttp2FailsTheLogin) {
  FaultPeer peer(PeerFault::NotHttp2);
  const ClientResult result = run_client(client_run(peer.endpoint(), {"-q", "return 1"}));
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_EQ(result.out, "connect to db http://" + peer.endpoint() + "\n");
  EXPECT_EQ(result.err, kTransportErrorLine);
}

// Each fault strikes at the second Query of a statement of three batches: the first batch is
// printed, then the failed call's line, and the run ends with its error. A lost connection is
// Unavailable; a stream reset with INTERNAL_ERROR is Internal, as the protocol maps it; bytes
// that are not HTTP/2 end the connection with Unknown.
TEST(NetworkFault, AFaultInTheMiddleOfABatchStreamEndsTheStatementWithItsStatus) {
  const struct {
    PeerFault fault;
    int code;
  } cases[] = {
      {PeerFault::CloseConnection, 14},
      {PeerFault::ResetStream, 13},
      {PeerFault::GarbageInStream, 2},
  };
  for (const auto& c : cases) {
    std::unique_ptr<fake::FakeServer> server = fake::FakeServer::start(batched_statement(3));
    ASSERT_NE(server, nullptr);
    FaultPeer peer(c.fault, server->port(), 3);
    const ClientResult result =
        run_client(client_run(peer.endpoint(), {"-q", "match (n) return n"}));
    EXPECT_THAT(result.out, HasSubstr("batch@0 rows:2 spends: ")) << describe(result);
    EXPECT_THAT(result.out, Not(HasSubstr("total rows")));
    expect_failed_call(result, c.code);
    EXPECT_EQ(server->requests().size(), 2u);
  }
}

TEST(NetworkFault, AServerDyingBetweenTwoStatementsOfAFileEndsTheRunAtTheSecond) {
  TempDir dir;
  const std::filesystem::path file = dir.write("statements.txt", "return 1;\nreturn 2;\n");
  std::unique_ptr<fake::FakeServer> server = fake::FakeServer::start(batched_statement(1));
  ASSERT_NE(server, nullptr);
  FaultPeer peer(PeerFault::CloseConnection, server->port(), 3);
  const ClientResult result = run_client(client_run(peer.endpoint(), {"-f", file.string()}));
  EXPECT_THAT(result.out, HasSubstr("total rows 2 spends: ")) << describe(result);
  expect_failed_call(result, 14);
  // The login and the first statement; the second never arrived and no logout followed.
  EXPECT_EQ(server->requests().size(), 2u);
}

// The running client's process of `program`, a child of this test process.
std::optional<int> child_running(const std::string& program) {
  const std::filesystem::path wanted = std::filesystem::canonical(program);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    const std::string line((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const std::size_t after_name = line.rfind(')');
    if (after_name == std::string::npos) continue;
    int parent = 0;
    char state = 0;
    if (std::sscanf(line.c_str() + after_name + 1, " %c %d", &state, &parent) != 2) continue;
    std::error_code error;
    if (parent == getpid() &&
        std::filesystem::read_symlink(entry.path() / "exe", error) == wanted) {
      return std::stoi(name);
    }
  }
  return std::nullopt;
}

TEST(NetworkFault, TheRunningClientsCommandLineHoldsNoPassword) {
  auto peer = std::make_unique<FaultPeer>(PeerFault::Silent);
  ClientRun run = client_run(peer->endpoint(), {"--connect-timeout", "15", "-q", "return 1"});
  run.args[3] = "hunter2-secret";
  ClientResult result;
  std::thread client([&] { result = run_client(run); });
  // Connected: the command line has been read long before.
  ASSERT_TRUE(peer->wait_for_client(milliseconds(15000)));
  const std::optional<int> pid = child_running(client_path());
  std::string command_line;
  if (pid) {
    std::ifstream file("/proc/" + std::to_string(*pid) + "/cmdline");
    command_line.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  peer.reset();  // the connection closes, and the login fails at once
  client.join();
  ASSERT_TRUE(pid.has_value());
  EXPECT_THAT(command_line, HasSubstr(std::string("-p\0xxxxxxxxxxxxxx\0", 18)));
  EXPECT_THAT(command_line, Not(HasSubstr("hunter2")));
  EXPECT_EQ(result.exit_code, 1) << describe(result);
}

}  // namespace
}  // namespace velmoran::e2e
