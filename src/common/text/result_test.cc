/*
 * Checks that two TRY_ASSIGN uses on one line get distinct hidden temporaries, and that each one
 * returns its failure.
 */
#include "common/text/result.h"

#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

Result<int, std::string> half(int n) {
  if (n % 2 != 0) return fail(std::string("odd"));
  return n / 2;
}

Result<int, std::string> sum_of_halves(int a, int b) {
  // clang-format off
  TRY_ASSIGN(const int x, half(a)); TRY_ASSIGN(const int y, half(b));
  // clang-format on
  return x + y;
}

TEST(Result, TwoTryAssignsOnOneLine) {
  EXPECT_EQ(sum_of_halves(4, 6).value(), 5);
  // Whichever operand is odd, its TRY_ASSIGN returns "odd".
  EXPECT_EQ(sum_of_halves(4, 3).error(), "odd");
  EXPECT_EQ(sum_of_halves(3, 4).error(), "odd");
}

}  // namespace
}  // namespace velmoran
