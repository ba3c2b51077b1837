/*
 * Checks that state_from_i32 maps 0..3 to their states without printing anything, turns any other
 * number into Error with exactly one warning line, and checks which states ask for the next batch.
 */
#include "common/proto/state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace velmoran {
namespace {

TEST(StateTest, Mapping) {
  struct Case {
    std::int32_t number;
    State state;
    std::string warning;
  };
  // Negative numbers matter because state_from_i32 compares after a cast to unsigned: -1 becomes
  // 4294967295, which is above 3, so it takes the warning path instead of slipping through as a
  // small number.
  const std::vector<Case> cases = {
      {0, State::Error, ""},
      {1, State::More, ""},
      {2, State::MoreAlt, ""},
      {3, State::Last, ""},
      {4, State::Error, "Unknown query response state number: 4, and return State::KError\n"},
      {-1, State::Error, "Unknown query response state number: -1, and return State::KError\n"},
      {std::numeric_limits<std::int32_t>::min(), State::Error,
       "Unknown query response state number: -2147483648, and return State::KError\n"},
  };
  for (const Case& c : cases) {
    // Stderr is captured for each case, so an empty expected warning proves that the known states
    // print nothing.
    testing::internal::CaptureStderr();
    State state = state_from_i32(c.number);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning) << c.number;
    EXPECT_EQ(state, c.state) << c.number;
  }
}

TEST(StateTest, AsksForMore) {
  EXPECT_FALSE(state_asks_for_more(State::Error));
  EXPECT_TRUE(state_asks_for_more(State::More));
  EXPECT_TRUE(state_asks_for_more(State::MoreAlt));
  EXPECT_FALSE(state_asks_for_more(State::Last));
}

}  // namespace
}  // namespace velmoran
