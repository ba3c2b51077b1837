// The real client with one allocation failing as memory runs out, wherever its output has got
// to: after every step of its output, from before the login's first line to past its last
// line, the next malloc of its main thread fails once (failed_malloc.cc). Each run must end as
// a run that fails does, with exit status 1 and one "Error: " line, and never with
// std::terminate or another signal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "fake_server/fake_server.h"
#include "fake_server/scenario_file.h"
#include "support/address_sanitizer_test_util.h"
#include "support/elapsed_times_test_util.h"

namespace velmoran::e2e {
namespace {

using ::testing::StartsWith;
using ::velmoran::testing::kAddressSanitizer;
using ::velmoran::testing::masked_times;

// Built without the sanitizers only (CMakeLists.txt): AddressSanitizer's runtime must come
// first in the process, and a library preloaded before it is refused.
static_assert(!kAddressSanitizer);

// The failure points of one run: this many, spread evenly over its output.
constexpr std::size_t kPoints = 60;

struct SweptRun {
  std::string name;
  std::string scenario;    // the fake server's text form (scenario_file.h)
  std::string statements;  // for -q; empty: the shell, on `shell_input`
  std::string shell_input = {};
};

std::vector<SweptRun> swept_runs() {
  const std::string arrow = (source_dir() / "tests/fixtures/arrow/scalars_zstd.arrow").string();
  const std::string login = "login\n  text success: true session_id: 7 graph_id: 1\n";
  return {
      {"three encodings, a statement of several batches, then a refused one",
       login + "batches 3 50 protobuf\nbatches 2 50 msgpack\narrow-batches 1 " + arrow +
           "\nquery\n  status 13 boom\n",
       "a;b;c;d"},
      {"a row, then a data set that does not decode",
       login +
           "query\n  text state: 1 stmt_id: 1 result { header: \"n\" row { value { value_i64: 1 "
           "} } }\nquery\n  text state: 3 stmt_id: 1 result { header: \"n\" row { value { "
           "value_i64: 2 } } }\nquery\n  message 08 03 12 02 1a 05\n",
       "a;b"},
      {"the shell, on the statements of the first run",
       login + "batches 3 50 protobuf\nbatches 2 50 msgpack\narrow-batches 1 " + arrow +
           "\nquery\n  status 13 boom\nlogout\n  text status: 0\n",
       "", "a;\nb;\nc;\nd;\nquit\n"},
  };
}

ClientResult run_with_failure_after(const SweptRun& swept, long after) {
  fake::ScenarioParse parsed = fake::parse_scenario(swept.scenario);
  EXPECT_EQ(parsed.error, "");
  const std::unique_ptr<fake::FakeServer> server =
      fake::FakeServer::start(std::move(parsed.scenario));
  if (!server) throw std::runtime_error("the fake server did not start");
  ClientRun run;
  run.args = connect_args(server->endpoint());
  if (!swept.statements.empty()) run.args.insert(run.args.end(), {"-q", swept.statements});
  run.stdin_bytes = swept.shell_input;
  run.env = {{"LD_PRELOAD", VELMORAN_FAILED_MALLOC_PATH}};
  if (after >= 0) run.env["VELMORAN_FAILED_MALLOC_AFTER"] = std::to_string(after);
  ClientResult result = run_client(run);
  // Every run has a server of its own: its output compares once its port and times are masked.
  const std::string endpoint = server->endpoint();
  for (std::size_t at; (at = result.out.find(endpoint)) != std::string::npos;) {
    result.out.replace(at, endpoint.size(), "ENDPOINT");
  }
  result.out = masked_times(result.out);
  return result;
}

// A run of statements ends with its error, what it printed before kept; the shell goes on
// after a failed statement and ends with status 0, or with status 1 where a step of its own
// found no memory.
void expect_ended_as_a_failed_run(const SweptRun& swept, const ClientResult& whole,
                                  const ClientResult& failed) {
  ASSERT_EQ(failed.signal, 0);
  const bool shell = swept.statements.empty();
  if (!shell) {
    ASSERT_TRUE(whole.out.starts_with(failed.out));
  }
  if (shell && failed.exit_code == 0) {
    ASSERT_EQ(failed.err, "");
    return;
  }
  ASSERT_EQ(failed.exit_code, 1);
  ASSERT_THAT(failed.err, StartsWith(shell ? "Error: MemoryQuotaExceeded(" : "Error: "));
  ASSERT_EQ(failed.err.find('\n'), failed.err.size() - 1);
}

TEST(FailedMalloc, NoFailedAllocationEndsTheClientWithoutItsErrorLine) {
  std::size_t points = 0;
  std::size_t memory_errors = 0;
  for (const SweptRun& swept : swept_runs()) {
    SCOPED_TRACE(swept.name);
    const ClientResult whole = run_with_failure_after(swept, -1);
    ASSERT_EQ(whole.exit_code, swept.statements.empty() ? 0 : 1) << describe(whole);
    const std::size_t step = whole.out.size() / kPoints + 1;
    for (std::size_t after = 0; after <= whole.out.size(); after += step) {
      const ClientResult failed = run_with_failure_after(swept, static_cast<long>(after));
      SCOPED_TRACE("after " + std::to_string(after) + " bytes: " + describe(failed));
      expect_ended_as_a_failed_run(swept, whole, failed);
      if (::testing::Test::HasFatalFailure()) return;
      ++points;
      const std::string memory_error = "Error: MemoryQuotaExceeded(";
      if (failed.err.starts_with(memory_error) ||
          failed.out.find(memory_error) != std::string::npos) {
        ++memory_errors;
      }
    }
  }
  std::cout << "one failed malloc: " << points << " failure points over " << swept_runs().size()
            << " runs, " << memory_errors << " ended with the memory error\n";
}

}  // namespace
}  // namespace velmoran::e2e
