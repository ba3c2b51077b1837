/*
 * Checks the process harness by running /bin/sh scripts in place of the client, so each ClientRun
 * field (stdin bytes, environment, working directory, resource limits, time limit) shows up in
 * what the shell prints or how it ends. shell() goes through run_program, the same capture path
 * that run_client uses for the client. Every test reads its outcome from the ClientResult alone.
 */
#include "e2e/harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace velmoran::e2e {
namespace {

// `run` is taken by value, and its args are always replaced by "-c script", so any args a caller
// set are dropped.
ClientResult shell(const std::string& script, ClientRun run = {}) {
  run.args = {"-c", script};
  return run_program("/bin/sh", run);
}

TEST(HarnessTest, PassesStdinAndCapturesBothStreamsAndTheExitCode) {
  ClientRun run;
  // The explicit length keeps the embedded NUL: "line one\n" is 9 bytes, then the NUL, then "two",
  // for 13. A C-string constructor would stop at 9, and the test would no longer show that binary
  // stdin passes through unchanged.
  run.stdin_bytes = std::string("line one\n\0two", 13);
  ClientResult result = shell("cat; echo oops >&2; exit 3", run);
  EXPECT_EQ(result.out, run.stdin_bytes);
  EXPECT_EQ(result.err, "oops\n");
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_FALSE(result.timed_out);
}

TEST(HarnessTest, LargeInputAndOutputDoNotBlock) {
  ClientRun run;
  // 3 MiB of stdin and 1 MiB of stderr are far past the usual pipe capacity. The harness must feed
  // stdin and drain both outputs at the same time, or the child and the test would wait on each
  // other until the time limit.
  run.stdin_bytes = std::string(3 << 20, 'x');
  ClientResult result = shell("cat; head -c 1048576 /dev/zero >&2", run);
  EXPECT_EQ(result.out.size(), run.stdin_bytes.size());
  EXPECT_EQ(result.err.size(), 1048576u);
  EXPECT_EQ(result.exit_code, 0);
}

TEST(HarnessTest, EnvironmentHoldsHomeAndTheTestsVariablesOnly) {
  // This variable is set in the test's own environment. The expected "unset" shows that the child
  // does not inherit it. Only HOME and the run's env reach the child, and HOME is the same
  // directory as the default working directory.
  setenv("VELMORAN_HARNESS_LEAK", "1", 1);
  ClientRun run;
  run.env = {{"EXTRA", "yes"}};
  ClientResult result = shell(
      "echo \"$EXTRA:${VELMORAN_HARNESS_LEAK:-unset}\"; [ \"$HOME\" = \"$(pwd)\" ] && echo "
      "home-is-cwd",
      run);
  EXPECT_EQ(result.out, "yes:unset\nhome-is-cwd\n") << describe(result);
}

TEST(HarnessTest, RunsInTheGivenDirectory) {
  TempDir dir;
  dir.write("config/client_config.toml", "user = \"root\"\n");
  ClientRun run;
  run.working_dir = dir.path();
  ClientResult result = shell("cat config/client_config.toml", run);
  EXPECT_EQ(result.out, "user = \"root\"\n") << describe(result);
}

TEST(HarnessTest, SetsTheGivenStackAndAddressSpaceLimits) {
  struct Case {
    std::uint64_t stack_kib;
    std::uint64_t address_space_kib;
    const char* shown;  // by `ulimit -s; ulimit -v`
  };
  // The second case shows that kNoStackLimit reaches the shell as "unlimited", not as a huge
  // number.
  const Case cases[] = {
      {65'536, 4'000'000, "65536\n4000000\n"},
      {kNoStackLimit, 3'000'000, "unlimited\n3000000\n"},
  };
  for (const Case& c : cases) {
    ClientRun run;
    run.stack_kib = c.stack_kib;
    run.address_space_kib = c.address_space_kib;
    ClientResult result = shell("ulimit -s; ulimit -v", run);
    EXPECT_EQ(result.out, c.shown) << describe(result);
  }
}

TEST(HarnessTest, KnowsTheSourceTree) {
  EXPECT_TRUE(std::filesystem::exists(source_dir() / "proto" / "query.proto"));
}

TEST(HarnessTest, AProgramStillRunningAtTheTimeLimitIsKilled) {
  struct Case {
    const char* script;
    const char* out;
  };
  // The second one closes its outputs but lives on.
  for (const Case& c :
       {Case{"echo started; exec sleep 30", "started\n"}, Case{"exec >&- 2>&-; sleep 30", ""}}) {
    ClientRun run;
    run.time_limit = std::chrono::milliseconds(200);
    ClientResult result = shell(c.script, run);
    EXPECT_TRUE(result.timed_out) << c.script;
    EXPECT_EQ(result.signal, 9) << c.script;
    EXPECT_EQ(result.out, c.out) << c.script;
  }
}

TEST(HarnessTest, StdinNotReadIsNoFailure) {
  ClientRun run;
  // The shell exits without reading its stdin, so the rest of this 1 MiB cannot be written once
  // the pipe is closed. The run must still report the shell's own exit status.
  run.stdin_bytes = std::string(1 << 20, 'y');
  ClientResult result = shell("exit 0", run);
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
}  // namespace velmoran::e2e
