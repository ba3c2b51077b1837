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
  const std::vector<Case> cases = {
      {0, State::KError, ""},
      {1, State::KMore, ""},
      {2, State::KMoreAlt, ""},
      {3, State::KLast, ""},
      {4, State::KError, "Unknown query response state number: 4, and return State::KError\n"},
      {-1, State::KError, "Unknown query response state number: -1, and return State::KError\n"},
      {std::numeric_limits<std::int32_t>::min(), State::KError,
       "Unknown query response state number: -2147483648, and return State::KError\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    State state = state_from_i32(c.number);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning) << c.number;
    EXPECT_EQ(state, c.state) << c.number;
  }
}

TEST(StateTest, AsksForMore) {
  EXPECT_FALSE(state_asks_for_more(State::KError));
  EXPECT_TRUE(state_asks_for_more(State::KMore));
  EXPECT_TRUE(state_asks_for_more(State::KMoreAlt));
  EXPECT_FALSE(state_asks_for_more(State::KLast));
}

}  // namespace
}  // namespace velmoran
