// A standard output that cannot take the result: a reader that goes away early (EPIPE) and a
// full device (ENOSPC) end the run with status 1, in a statement list and in the shell alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "fake_server/fake_server.h"
#include "fake_server/scenario_file.h"

namespace velmoran::e2e {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Lt;
using ::testing::Not;

// Each batch prints some 90 KB, more than a pipe holds, so that the client cannot finish one
// before its reader has gone.
constexpr int kBatches = 50;

struct Case {
  const char* name;
  std::vector<std::string> args;  // after the connect options
  std::string stdin_bytes;
};

// The same result, asked for twice by a statement list and by the shell.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"statement list", {"-q", "match (n) return n; match (n) return n"}, ""},
      {"shell", {}, "match (n) return n;\nmatch (n) return n;\nquit\n"},
  };
  return all;
}

class OutputFailure : public ClientFixture {
 protected:
  void start_batches() {
    fake::ScenarioParse parse =
        fake::parse_scenario("login\n  text success: true session_id: 5 graph_id: 2\nbatches " +
                             std::to_string(kBatches) + " 1000\nlogout\n  text status: 0\n");
    ASSERT_EQ(parse.error, "");
    start(std::move(parse.scenario));
  }

  long queries() const {
    const std::vector<std::string> sent = methods();
    return std::count(sent.begin(), sent.end(), fake::kQueryMethod);
  }

  // The client's standard output read by `head -n 1`, which closes it after the first line;
  // the exit status is the client's.
  ClientResult run_into_head(const Case& c) const {
    return run_through("/bin/bash", "set -o pipefail; \"$0\" \"$@\" | head -n 1", c);
  }

  // The client's standard output on the full device.
  ClientResult run_into_full_device(const Case& c) const {
    return run_through("/bin/sh", "exec \"$0\" \"$@\" >/dev/full", c);
  }

 private:
  ClientResult run_through(const std::string& shell, const std::string& script,
                           const Case& c) const {
    ClientRun run;
    run.args = {"-c", script, client_path()};
    for (const std::vector<std::string>& args : {connect_args(), c.args}) {
      run.args.insert(run.args.end(), args.begin(), args.end());
    }
    run.stdin_bytes = c.stdin_bytes;
    run.working_dir = dir_.path();
    return run_program(shell, run);
  }
};

TEST_F(OutputFailure, AReaderThatLeavesEndsTheRunSilently) {
  for (const Case& c : cases()) {
    start_batches();
    ClientResult result = run_into_head(c);
    // 141 would be a client killed by SIGPIPE, which the harness leaves at its default action.
    EXPECT_EQ(result.exit_code, 1) << c.name << describe(result);
    EXPECT_EQ(result.out, "connect to db http://" + server_->endpoint() + "\n") << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_THAT(queries(), Lt(kBatches)) << c.name;
    // Ended as a failed statement ends the run: the session is left to the server.
    EXPECT_THAT(methods(), Not(Contains(fake::kLogoutMethod))) << c.name;
  }
}

TEST_F(OutputFailure, AFullDeviceIsNamedOnTheStandardError) {
  std::vector<Case> full_device_cases = cases();
  full_device_cases.push_back({"version", {"-v"}, ""});
  for (const Case& c : full_device_cases) {
    start_batches();
    ClientResult result = run_into_full_device(c);
    EXPECT_EQ(result.exit_code, 1) << c.name << describe(result);
    EXPECT_EQ(result.err, "error: writing to the standard output failed: No space left on device\n")
        << c.name;
    // The first line written is the login's, before anything is sent.
    EXPECT_THAT(methods(), IsEmpty()) << c.name;
  }
}

}  // namespace
}  // namespace velmoran::e2e
