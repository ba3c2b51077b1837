#include "common/big_integer/big_integer_multiply.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <random>

#include "support/random_integer_test_util.h"

namespace velmoran {
namespace {

using boost::multiprecision::cpp_int;
using testing::random_limbs;

// Every limb 2^64 - 1, so that every coefficient of the convolution takes its largest value.
cpp_int all_ones(std::size_t limbs) { return (cpp_int(1) << (64 * limbs)) - 1; }

struct FactorSizes {
  std::size_t a_limbs;
  std::size_t b_limbs;
};

// Around the size where the integer type hands over to the transforms (1000 limbs), where
// the transform length doubles (products of 2048 and 2049 coefficients), and far apart.
constexpr FactorSizes kSizes[] = {{1, 1},       {999, 1000},  {1000, 1000}, {1024, 1025},
                                  {1025, 1025}, {1000, 3000}, {1200, 6000}};

TEST(BigIntegerMultiply, ProductsMatchTheIntegerTypesOwn) {
  std::mt19937_64 random(17);
  for (const FactorSizes& sizes : kSizes) {
    const cpp_int a = random_limbs(sizes.a_limbs, random);
    const cpp_int b = random_limbs(sizes.b_limbs, random);
    EXPECT_EQ(multiply(a, b), a * b) << sizes.a_limbs << " x " << sizes.b_limbs;
    EXPECT_EQ(square(a), a * a) << sizes.a_limbs;
    const cpp_int ones_a = all_ones(sizes.a_limbs);
    const cpp_int ones_b = all_ones(sizes.b_limbs);
    EXPECT_EQ(multiply(ones_a, ones_b), ones_a * ones_b) << sizes.a_limbs << " x " << sizes.b_limbs;
    EXPECT_EQ(square(ones_b), ones_b * ones_b) << sizes.b_limbs;
  }
}

TEST(BigIntegerMultiply, ZeroAndOneFactors) {
  const cpp_int large = all_ones(3000);
  EXPECT_EQ(multiply(large, 0), 0);
  EXPECT_EQ(multiply(0, large), 0);
  EXPECT_EQ(multiply(large, 1), large);
  EXPECT_EQ(RepeatedFactor(large, 3000).times(0), 0);
  EXPECT_EQ(RepeatedFactor(0, 3000).times(large), 0);
}

TEST(BigIntegerMultiply, RepeatedFactorMultipliesOthersOfAnySize) {
  std::mt19937_64 random(5);
  const cpp_int factor = random_limbs(2000, random);
  const RepeatedFactor repeated(factor, 2000);
  // Shorter than planned, as planned, and longer, which the transforms kept cannot hold.
  constexpr std::size_t kOtherLimbs[] = {1, 299, 300, 1500, 2000, 2049, 6000};
  for (const std::size_t limbs : kOtherLimbs) {
    const cpp_int other = random_limbs(limbs, random);
    EXPECT_EQ(repeated.times(other), factor * other) << limbs;
    EXPECT_EQ(repeated.times(all_ones(limbs)), factor * all_ones(limbs)) << limbs;
  }
  EXPECT_EQ(repeated.squared(), factor * factor);
  EXPECT_EQ(RepeatedFactor(all_ones(2000), 2000).squared(), all_ones(2000) * all_ones(2000));
  // Planned for shorter others than itself: its square cannot use the kept transforms.
  EXPECT_EQ(RepeatedFactor(factor, 500).squared(), factor * factor);
  EXPECT_EQ(repeated.value(), factor);
}

TEST(BigIntegerMultiply, WrappedProductsAreProductsModuloTheWrap) {
  std::mt19937_64 random(9);
  // Below the transforms, at them, and where the wrap doubles (1022 + 2 limbs fit 1024).
  constexpr std::size_t kFactorLimbs[] = {5, 299, 300, 1000, 1022, 1023};
  for (const std::size_t limbs : kFactorLimbs) {
    const cpp_int factor = random_limbs(limbs, random);
    const std::size_t wrap_limbs = std::bit_ceil(limbs + 2);
    const cpp_int modulus = all_ones(wrap_limbs);
    // Transformed once, and at each product.
    for (const bool keep_transforms : {true, false}) {
      const WrappedFactor wrapped(factor, keep_transforms);
      EXPECT_EQ(wrapped.limbs(), wrap_limbs) << limbs;
      // Others within the wrap, and longer, which the transforms kept cannot hold.
      for (const std::size_t other_limbs : {std::size_t{1}, limbs, wrap_limbs, 2 * wrap_limbs}) {
        const cpp_int other = random_limbs(other_limbs, random);
        EXPECT_EQ(wrapped.times(other), factor * other % modulus) << limbs << " x " << other_limbs;
      }
      // A product that is a multiple of the modulus wraps to zero, not to the modulus.
      EXPECT_EQ(wrapped.times(modulus), 0) << limbs;
      EXPECT_EQ(wrapped.times(all_ones(limbs)), factor * all_ones(limbs) % modulus) << limbs;
      EXPECT_EQ(wrapped.reduce(factor * factor), factor * factor % modulus) << limbs;
      EXPECT_EQ(wrapped.reduce(modulus), 0) << limbs;
      EXPECT_EQ(wrapped.reduce(modulus + 1), 1) << limbs;
    }
  }
}

}  // namespace
}  // namespace velmoran
