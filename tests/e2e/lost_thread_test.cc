// The client when one of the threads of the process cannot start, as happens under an
// address-space limit: gRPC counts its threads before it starts them and waits for them all,
// so a thread it lost must not hold the client past the bounds of its waits on gRPC.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "support/address_sanitizer_test_util.h"

namespace velmoran::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::velmoran::testing::kAddressSanitizer;

// More thread starts than the client and gRPC make for one statement on up to eight cores (14
// on eight): where fewer are made, the last runs lose none.
constexpr int kThreadStarts = 24;

// Built without the sanitizers only (CMakeLists.txt): AddressSanitizer's runtime must come
// first in the process, and a library preloaded before it is refused.
static_assert(!kAddressSanitizer);

using LostThread = ClientFixture;

// Each run loses one thread start, from the first on, without an address-space limit and
// under one, where the channel also has a memory quota, whose end may shut gRPC down. A run
// either prints its result or ends with an error, and either way within the bounds: 1 s to
// connect, 5 s past it, 5 s for the drop of the channel.
TEST_F(LostThread, NoLostThreadHoldsTheClientPastItsBounds) {
  constexpr std::uint64_t kLimitsKib[] = {0, 600000};
  fake::Scenario scenario;
  for (int run = 0; run < kThreadStarts * std::ssize(kLimitsKib); ++run) {
    scenario.add(fake::kLoginMethod, fake::login_reply());
    scenario.add(fake::kQueryMethod, fake::one_row_reply());
    scenario.add(fake::kLogoutMethod, fake::logout_reply());
  }
  start(std::move(scenario));
  std::vector<ClientRun> runs;
  for (const std::uint64_t limit_kib : kLimitsKib) {
    for (int lost = 1; lost <= kThreadStarts; ++lost) {
      ClientRun run;
      run.args = connect_args();
      run.args.insert(run.args.end(), {"--connect-timeout", "1", "-q", "return 1;"});
      run.env = {{"LD_PRELOAD", VELMORAN_FAILED_THREAD_START_PATH},
                 {"VELMORAN_FAILED_THREAD_START", std::to_string(lost)}};
      run.working_dir = dir_.path();
      run.time_limit = std::chrono::seconds(30);
      run.address_space_kib = limit_kib;
      runs.push_back(std::move(run));
    }
  }
  const std::vector<ClientResult> results = run_clients(runs);
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE("thread start " + std::to_string(i % kThreadStarts + 1) + " lost, limit " +
                 std::to_string(kLimitsKib[i / kThreadStarts]) + " KiB");
    const ClientResult& result = results[i];
    ASSERT_FALSE(result.timed_out) << describe(result);
    if (result.exit_code == 0) {
      EXPECT_THAT(result.out, HasSubstr("| 1 |\n+---+\ntotal rows 1 spends: "));
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.exit_code, 1) << describe(result);
      EXPECT_THAT(result.err, StartsWith("Error: ")) << describe(result);
    }
  }
}

}  // namespace
}  // namespace velmoran::e2e
