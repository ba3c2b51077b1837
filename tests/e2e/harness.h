// Runs the built velmoran-client as a user would: arguments, environment, stdin bytes in;
// stdout, stderr and exit status out, under a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fake_server/fake_server.h"
#include "support/temp_dir_test_util.h"

namespace velmoran::e2e {

using TempDir = ::velmoran::testing::TempDir;

struct ClientRun {
  std::vector<std::string> args;  // without the program name
  // Added to (or replacing in) the environment. HOME and the working directory default to
  // a fresh temporary directory, so no configuration of the machine is read.
  std::map<std::string, std::string> env;
  std::string stdin_bytes;            // written to the client's stdin, which is then closed
  std::filesystem::path working_dir;  // empty: the temporary directory
  // Only a hang is to reach it: a sanitized client on a machine loaded by a parallel ctest
  // takes several times its usual time, and a verdict must not depend on that.
  std::chrono::milliseconds time_limit{180000};
  // The client's address-space limit (RLIMIT_AS, as `ulimit -v` sets it) in KiB; 0: none.
  std::uint64_t address_space_kib = 0;
  // The client's stack limit (RLIMIT_STACK, as `ulimit -s` sets it) in KiB; 0: the test's
  // own, kNoStackLimit: unlimited.
  std::uint64_t stack_kib = 0;
};

inline constexpr std::uint64_t kNoStackLimit = UINT64_MAX;

struct ClientResult {
  int exit_code = -1;      // -1 when killed by a signal
  int signal = 0;          // the terminating signal, 0 when it exited
  bool timed_out = false;  // killed at the time limit
  std::string out;
  std::string err;
};

// The path of the client executable under test.
std::string client_path();
// The root of the source tree, for fixture files.
std::filesystem::path source_dir();
// The path of the velmoran-fake-server program, for tests that need it out of process.
std::string fake_server_program_path();

// Runs the client to its end (or kills it at the time limit).
ClientResult run_client(const ClientRun& run);
// The same for any program, given by its path.
ClientResult run_program(const std::string& program, const ClientRun& run);
// Runs the clients side by side, each as run_client does, and gives their results in the
// order of `runs`: each launch of the sanitized client takes a fraction of a second to start,
// which a table of cases would otherwise pay one after another.
std::vector<ClientResult> run_clients(const std::vector<ClientRun>& runs);

// The velmoran-fake-server program in the background, for tests that need the server out
// of process (the client under a pseudo-terminal, a server that is stopped mid-session).
class FakeServerProcess {
 public:
  // Starts it on `scenario_file`; with `record_file`, every request is appended there
  // ("METHOD HEX" per line). port() is 0 when it did not start within the time limit.
  explicit FakeServerProcess(
      const std::filesystem::path& scenario_file, const std::filesystem::path& record_file = {},
      std::chrono::milliseconds time_limit = std::chrono::milliseconds(30000));
  // Stops it with SIGTERM and waits for its end.
  ~FakeServerProcess();
  FakeServerProcess(const FakeServerProcess&) = delete;
  FakeServerProcess& operator=(const FakeServerProcess&) = delete;

  int port() const { return port_; }
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
  // Stops it now (idempotent).
  void stop();

 private:
  int pid_ = -1;
  int port_ = 0;
};

// Formats a result for test failure messages.
std::string describe(const ClientResult& result);

}  // namespace velmoran::e2e
