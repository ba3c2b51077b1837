/*
 * Checks that successive readings of a timer never go backwards and that making and dropping a
 * timer writes nothing to standard output or error.
 */
#include "common/client_lib/elapsed_timer.h"

#include <gtest/gtest.h>

namespace velmoran {
namespace {

TEST(ElapsedTimer, ReadingsNeverDecrease) {
  const ElapsedTimer timer = timer_new();
  std::uint64_t previous = timer_elapsed_ms(timer);
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t now = timer_elapsed_ms(timer);
    EXPECT_GE(now, previous);
    previous = now;
  }
}

TEST(ElapsedTimer, ReleasingPrintsNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  { [[maybe_unused]] const ElapsedTimer timer = timer_new(); }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace velmoran
