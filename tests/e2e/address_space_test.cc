// The client under an address-space limit, as `ulimit -v` sets one: a limit too low to go on
// ends the run in time with an error, and a moderate one still prints what needs little memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "support/address_sanitizer_test_util.h"

namespace velmoran::e2e {
namespace {

using ::testing::HasSubstr;
using ::velmoran::testing::kAddressSanitizer;

constexpr std::string_view kThreeRowTable =
    "+--------+-------+--------+\n"
    "| p.name | p.age | p.city |\n"
    "+========+=======+========+\n"
    "| Alice  | 31    | Lisbon |\n"
    "+--------+-------+--------+\n"
    "| Bob    | 27    | Oslo   |\n"
    "+--------+-------+--------+\n"
    "| Carol  | 35    | Kyoto  |\n"
    "+--------+-------+--------+\n"
    "total rows 3 spends: ";

fake::Answer three_row_reply() {
  return fake::text_reply(fake::kQueryMethod,
                          "state: 3 stmt_id: 1 result { header: \"p.name\" header: \"p.age\" "
                          "header: \"p.city\" row { value { value_str: \"Alice\" } value { "
                          "value_i64: 31 } value { value_str: \"Lisbon\" } } row { value { "
                          "value_str: \"Bob\" } value { value_i64: 27 } value { value_str: "
                          "\"Oslo\" } } row { value { value_str: \"Carol\" } value { value_i64: "
                          "35 } value { value_str: \"Kyoto\" } } }");
}

// The moderate limits under which a result that needs little memory must print, in KiB.
constexpr std::uint64_t kModerateLimits[] = {600'000, 800'000, 1'000'000, 1'200'000};

// A length-delimited protobuf field of key `key`.
std::string delimited(char key, std::string_view body) {
  std::string field(1, key);
  for (std::size_t size = body.size();; size >>= 7) {
    if (size < 0x80) {
      field.push_back(static_cast<char>(size));
      break;
    }
    field.push_back(static_cast<char>((size & 0x7f) | 0x80));
  }
  field.append(body);
  return field;
}

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Built without the sanitizers only (CMakeLists.txt): AddressSanitizer reserves terabytes of
// address space, so that under any limit the client could not start.
static_assert(!kAddressSanitizer);

class AddressSpace : public ClientFixture {
 protected:
  // Every run a login, `queries` answers of `answer` and a logout.
  void start_serving(std::size_t runs, std::size_t queries, const fake::Answer& answer) {
    fake::Scenario scenario;
    for (std::size_t run = 0; run < runs; ++run) {
      scenario.add(fake::kLoginMethod, fake::login_reply());
      for (std::size_t query = 0; query < queries; ++query)
        scenario.add(fake::kQueryMethod, answer);
      scenario.add(fake::kLogoutMethod, fake::logout_reply());
    }
    start(std::move(scenario));
  }

  // The client with `extra` after the login options, under each limit, side by side, each
  // under the stack limit `stack_kib` (ClientRun).
  std::vector<ClientResult> run_under(const std::vector<std::uint64_t>& limits_kib,
                                      const std::vector<std::string>& extra,
                                      std::uint64_t stack_kib = 0) const {
    std::vector<ClientRun> runs;
    for (std::uint64_t limit : limits_kib) {
      ClientRun run;
      run.args = connect_args();
      run.args.insert(run.args.end(), extra.begin(), extra.end());
      run.working_dir = dir_.path();
      run.address_space_kib = limit;
      run.stack_kib = stack_kib;
      runs.push_back(std::move(run));
    }
    return run_clients(runs);
  }

  // The three-row table under each moderate limit, under the stack limit `stack_kib`.
  void expect_three_rows_at_moderate_limits(std::uint64_t stack_kib) {
    const std::vector<std::uint64_t> limits(std::begin(kModerateLimits), std::end(kModerateLimits));
    start_serving(limits.size(), 1, three_row_reply());
    const std::vector<ClientResult> results =
        run_under(limits, {"-q", "match (p) return p;"}, stack_kib);
    for (std::size_t i = 0; i < limits.size(); ++i) {
      SCOPED_TRACE(limits[i]);
      EXPECT_EQ(results[i].exit_code, 0) << describe(results[i]);
      EXPECT_THAT(results[i].out, HasSubstr(login_lines() + std::string(kThreeRowTable)));
      EXPECT_EQ(results[i].err, "");
    }
  }
};

// With the 8 MiB stacks the client gives its threads (thread_stack.h), these leave it room to
// load but not for the threads that gRPC and the login start, whatever the number of cores. Had a
// thread of gRPC's failed to start while the login's own started, the connection's wait or the
// channel's drop would have ended at its bound instead, still within the harness's time limit.
TEST_F(AddressSpace, LimitTooLowToGoOnEndsTheLoginWithAnError) {
  const std::vector<std::uint64_t> limits = {81'920, 98'304};
  start_serving(limits.size(), 1, three_row_reply());
  const std::vector<ClientResult> results = run_under(limits, {"-q", "match (p) return p;"});
  for (std::size_t i = 0; i < limits.size(); ++i) {
    SCOPED_TRACE(limits[i]);
    EXPECT_FALSE(results[i].timed_out) << describe(results[i]);
    EXPECT_EQ(results[i].exit_code, 1) << describe(results[i]);
    EXPECT_EQ(results[i].out, "connect to db http://" + server_->endpoint() + "\n");
    EXPECT_EQ(results[i].err,
              "Error: MemoryQuotaExceeded(\"not enough memory to start a thread for the "
              "connection\")\n");
  }
}

TEST_F(AddressSpace, ModerateLimitPrintsASmallResult) { expect_three_rows_at_moderate_limits(0); }

// A thread takes its stack from the stack limit unless the client gives it one: under 64 MiB,
// gRPC's threads alone would reserve more than the lower two of these limits.
TEST_F(AddressSpace, ModerateLimitPrintsASmallResultUnderALargeStackLimit) {
  for (std::uint64_t stack_kib : {std::uint64_t{65'536}, kNoStackLimit}) {
    SCOPED_TRACE(stack_kib == kNoStackLimit ? "stack unlimited" : std::to_string(stack_kib));
    expect_three_rows_at_moderate_limits(stack_kib);
  }
}

TEST_F(AddressSpace, ModerateLimitRunsAThousandOneRowStatements) {
  const std::vector<std::uint64_t> limits(std::begin(kModerateLimits), std::end(kModerateLimits));
  constexpr std::size_t kStatements = 1000;
  start_serving(limits.size(), kStatements, fake::one_row_reply());
  std::string statements;
  for (std::size_t i = 0; i < kStatements; ++i) statements += "return " + std::to_string(i) + ";\n";
  dir_.write("many.gql", statements);
  const std::vector<ClientResult> results = run_under(limits, {"-f", "many.gql"});
  for (std::size_t i = 0; i < limits.size(); ++i) {
    SCOPED_TRACE(limits[i]);
    EXPECT_EQ(results[i].exit_code, 0) << describe(results[i]);
    EXPECT_EQ(count_of(results[i].out, "| 1 |\n+---+\ntotal rows 1 spends: "), kStatements);
    EXPECT_EQ(results[i].err, "");
  }
}

// A protobuf answer of `rows` rows whose one cell is a text of 1 MiB.
fake::Answer rows_of_one_mib(std::size_t rows) {
  const std::string row =
      delimited('\x12', delimited('\x0a', delimited('\x12', std::string(1 << 20, 'x'))));
  std::string data_set = delimited('\x0a', "a");
  data_set.reserve(data_set.size() + rows * row.size());
  for (std::size_t i = 0; i < rows; ++i) data_set.append(row);
  std::string answer = "\x08\x03";
  answer.append(delimited('\x12', data_set));
  return fake::reply(std::move(answer));
}

// gRPC receives no answer that the address space left could not hold (the channel's receive
// bound, a third of what the limit leaves once the channel's threads run): under 600,000 KiB,
// 120 MiB print, and 450 MiB end as a failed call, with an error line, never a signal as gRPC
// fails to allocate.
TEST_F(AddressSpace, AnAnswerPastWhatTheAddressSpaceHoldsIsAFailedCall) {
  const struct {
    std::size_t rows;
    int exit_code;
    std::string_view out;
  } cases[] = {
      {120, 0, "total rows 120 spends: "},
      {450, 1, "\nerror: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    start_serving(1, 1, rows_of_one_mib(c.rows));
    const std::vector<ClientResult> results = run_under({600'000}, {"-q", "match (p) return p;"});
    EXPECT_FALSE(results[0].timed_out);
    EXPECT_EQ(results[0].exit_code, c.exit_code) << describe(results[0]);
    EXPECT_THAT(results[0].out, HasSubstr(std::string(c.out)));
    server_.reset();
  }
}

// Low limits, from where a login works with the threads of 8 cores. gRPC starts a thread of
// 8 MiB of stack for each core (up to 32): on more cores, each is raised by those stacks.
constexpr std::uint64_t kLowLimits[] = {200'000, 260'000, 400'000};

std::vector<std::uint64_t> low_limits() {
  const long cores = std::clamp(sysconf(_SC_NPROCESSORS_CONF), 8L, 32L);
  const auto more_stacks = static_cast<std::uint64_t>(cores - 8) * 8 * 1024;
  std::vector<std::uint64_t> limits;
  for (const std::uint64_t limit : kLowLimits) limits.push_back(limit + more_stacks);
  return limits;
}

// A login's or a logout's answer of 32 MiB, past the 16 MiB that either may take.
fake::Answer login_of_32_mib() {
  return fake::reply("\x08\x01\x10\x05\x18\x02" +
                     delimited('\x22', std::string(std::size_t{32} << 20, 'g')));
}
fake::Answer logout_of_32_mib() {
  return fake::reply(delimited('\x12', std::string(std::size_t{32} << 20, 'm')));
}

// Under each low limit a small result prints, and a logout's answer past its bound is a failed
// logout, which leaves the run's outcome as it was; an answer past what the limit leaves (100
// MiB, past a third of what 400,000 KiB leave), of a query or of the login, ends the run with
// status 1 and its error line, never a signal: gRPC's quota stops such an answer as it
// arrives, before gRPC's own allocations fail.
TEST_F(AddressSpace, UnderALowLimitASmallResultPrintsAndAnAnswerPastTheRoomIsAFailedCall) {
  const std::vector<std::uint64_t> limits = low_limits();
  const std::vector<std::string> statement = {"-q", "match (p) return p;"};
  fake::Scenario small;
  for (std::size_t run = 0; run < limits.size(); ++run) {
    small.add(fake::kLoginMethod, fake::login_reply())
        .add(fake::kQueryMethod, three_row_reply())
        .add(fake::kLogoutMethod, logout_of_32_mib());
  }
  start(std::move(small));
  const std::vector<ClientResult> printed = run_under(limits, statement);
  server_.reset();
  start_serving(limits.size(), 1, rows_of_one_mib(100));
  const std::vector<ClientResult> large = run_under(limits, statement);
  server_.reset();
  fake::Scenario logins;
  for (std::size_t run = 0; run < limits.size(); ++run) {
    logins.add(fake::kLoginMethod, login_of_32_mib());
  }
  start(std::move(logins));
  const std::vector<ClientResult> login = run_under(limits, statement);
  for (std::size_t i = 0; i < limits.size(); ++i) {
    SCOPED_TRACE(limits[i]);
    EXPECT_EQ(printed[i].exit_code, 0) << describe(printed[i]);
    EXPECT_THAT(printed[i].out, HasSubstr(std::string(kThreeRowTable)));
    EXPECT_EQ(printed[i].err, "");
    for (const ClientResult* failed : {&large[i], &login[i]}) {
      EXPECT_FALSE(failed->timed_out);
      EXPECT_EQ(failed->signal, 0) << describe(*failed);
      EXPECT_EQ(failed->exit_code, 1) << describe(*failed);
      EXPECT_THAT(failed->err, HasSubstr("Error: GrpcStatusError(\"Code = 8, message = "));
    }
    EXPECT_THAT(large[i].out, HasSubstr("\nerror: "));
  }
}

}  // namespace
}  // namespace velmoran::e2e
