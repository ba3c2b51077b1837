// Every allocation of a whole run may fail, not only those of a batch: the run of the client's
// command line, from its options through the login, the statements of `-q` and the logout to
// its final report, is made with the k-th allocation of its thread failing, for every k up to
// the count a run makes (a dense sample where it makes many), as the allocator itself would
// fail. Each run must end as the whole run does, or with exit status 1 and one line telling the
// memory error; nothing may end the process, crash or leak (LeakSanitizer looks at the end).
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory/batch_budget.h"
#include "fake_server/batch_generator.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "main/program_entry.h"
#include "support/allocation_sweep_test_util.h"
#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"
#include "support/elapsed_times_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::masked_times;

using ::velmoran::testing::arrow_fixture;
using ::velmoran::testing::failure_points;
using ::velmoran::testing::hex_bytes;

// A length-delimited protobuf field of a length below 2^14.
std::string bytes_field(int number, const std::string& value) {
  std::string field(1, static_cast<char>(number << 3 | 2));
  if (value.size() >= 0x80) field.push_back(static_cast<char>(0x80 | (value.size() & 0x7f)));
  field.push_back(static_cast<char>(value.size() >> (value.size() >= 0x80 ? 7 : 0)));
  return field + value;
}

fake::Answer arrow_reply(const std::string& file) {
  return fake::reply(hex_bytes("08 03") + bytes_field(4, arrow_fixture(file)) + bytes_field(6, ""));
}

// The answers of one statement each: a protobuf table, a MessagePack result of two batches,
// an Arrow file.
fake::Scenario statements_scenario() {
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, fake::login_reply());
  scenario.add(fake::kQueryMethod, fake::text_reply(fake::kQueryMethod, R"(state: 3 result {
      header: "p.name" header: "p.age"
      row { value { value_str: "Alice" } value { value_i64: 31 } } })"));
  for (fake::Answer& batch :
       fake::generated_batches({fake::BatchEncoding::MessagePack, 3, "", {}}, 2)) {
    scenario.add(fake::kQueryMethod, std::move(batch));
  }
  scenario.add(fake::kQueryMethod, arrow_reply("two_batches.arrow"));
  scenario.add(fake::kLogoutMethod, fake::logout_reply());
  return scenario;
}

// One row, then a protobuf data set whose one value runs past its end: the run ends on the
// error of the call, without a logout.
fake::Scenario undecodable_scenario() {
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, fake::login_reply());
  scenario.add(fake::kQueryMethod, fake::one_row_reply());
  scenario.add(fake::kQueryMethod,
               fake::reply(hex_bytes("08 03 12 09 0a 01 61 12 04 0a 02 30 80")));
  return scenario;
}

struct Swept {
  std::string name;
  fake::Scenario scenario;
  std::string statements;
};

struct Ran {
  int exit_status = -1;
  std::string out;  // with its elapsed times masked
  std::string err;
  std::uint64_t allocations = 0;
  std::uint64_t refused = 0;
};

// The client's run of `command_line` against `server`, which plays `scenario` from its start,
// under the outer budget `limits`.
Ran run(fake::FakeServer& server, const fake::Scenario& scenario,
        std::span<const std::string_view> command_line, BatchBudgetLimits limits) {
  server.replay(scenario);
  Ran ran;
  std::string out;
  ::testing::internal::CaptureStderr();
  {
    const BatchBudget budget(limits);
    ran.exit_status = run_program(command_line, MissingStandardStreams{}, OutputSink(out));
    ran.allocations = budget.allocations();
    ran.refused = budget.refused();
  }
  ran.err = ::testing::internal::GetCapturedStderr();
  ran.out = masked_times(out);
  return ran;
}

// One line: "Error: MemoryQuotaExceeded(" and a quoted message.
bool is_memory_report(const std::string& err) {
  constexpr std::string_view kStart = "Error: MemoryQuotaExceeded(\"";
  return err.starts_with(kStart) && err.ends_with("\")\n") && err.find('\n') == err.size() - 1 &&
         err.size() > kStart.size() + 2;
}

constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();

// A refusal that the run absorbs is one of its logout, whose failure the run ignores by design:
// it came after the last statement had printed all it prints, so it follows every refusal that
// ended the run.
TEST(RunAllocationSweep, EveryFailedAllocationEndsTheRunWithTheMemoryErrorOrIsTheLogouts) {
  const std::vector<Swept> swept = {
      {"three statements and the logout", statements_scenario(), "match pb; match mp; match arrow"},
      {"a data set that does not decode", undecodable_scenario(), "match one; match bad"},
  };
  // One server for every run: the first run fills the process-wide configuration, its
  // endpoint included, and every later run finds it filled.
  const std::unique_ptr<fake::FakeServer> server = fake::FakeServer::start({});
  ASSERT_NE(server, nullptr);
  std::uint64_t points_run = 0;
  std::uint64_t points_failed = 0;
  std::uint64_t points_absorbed = 0;
  for (const Swept& s : swept) {
    SCOPED_TRACE(s.name);
    const std::vector<std::string> args = {
        "velmoran-client", "-u",        "root", "-p",        "pw", "-e", server->endpoint(),
        "--config-path",   "none.toml", "-q",   s.statements};
    const std::vector<std::string_view> command_line(args.begin(), args.end());
    const auto run_with = [&](BatchBudgetLimits limits) {
      return run(*server, s.scenario, command_line, limits);
    };
    (void)run_with({.bytes = kMost});
    const Ran whole = run_with({.bytes = kMost});
    ASSERT_TRUE(whole.out.starts_with("connect to db http://" + server->endpoint())) << whole.out;
    std::uint64_t last_failed = 0;
    std::uint64_t first_absorbed = std::numeric_limits<std::uint64_t>::max();
    for (const std::uint64_t k : failure_points(whole.allocations, 1200)) {
      const Ran ran = run_with({.bytes = kMost,
                                .allocations = k,
                                .count_refusal = CountRefusal::AtLimitOnly,
                                .count_refuses_unrefused = true});
      ++points_run;
      if (ran.refused == 0) {
        // The k-th allocation was a library's, which nothing refuses.
        ASSERT_EQ(ran.exit_status, whole.exit_status) << "allocation " << k;
        continue;
      }
      if (ran.exit_status == whole.exit_status && ran.out == whole.out && ran.err == whole.err) {
        ASSERT_EQ(whole.exit_status, 0) << "allocation " << k;
        first_absorbed = std::min(first_absorbed, k);
        ++points_absorbed;
        continue;
      }
      ASSERT_EQ(ran.exit_status, 1) << "allocation " << k << ": " << ran.out << ran.err;
      ASSERT_TRUE(is_memory_report(ran.err)) << "allocation " << k << ": " << ran.err;
      ASSERT_TRUE(whole.out.starts_with(ran.out)) << "allocation " << k << ": " << ran.out;
      last_failed = k;
      ++points_failed;
    }
    EXPECT_LT(last_failed, first_absorbed);
    std::cout << s.name << ": " << whole.allocations << " allocations in the whole run\n";
    const Ran next = run_with({.bytes = kMost});
    EXPECT_EQ(next.exit_status, whole.exit_status);
    EXPECT_EQ(next.out, whole.out);
    EXPECT_EQ(next.err, whole.err);
  }
  std::cout << "run allocation-failure sweep: " << swept.size() << " runs, " << points_run
            << " failure points, " << points_failed << " ended with the memory error, "
            << points_absorbed << " absorbed by the logout\n";
}

}  // namespace
}  // namespace velmoran
