#include "common/big_integer/big_integer_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "support/allocation_cap_test_util.h"
#include "support/random_integer_test_util.h"

namespace velmoran {
namespace {

using boost::multiprecision::cpp_int;

std::string random_digits(std::size_t size, std::mt19937& random) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('0' + random() % 10);
  text[0] = '1';
  return text;
}

// Digit texts around the sizes where the conversions split (512 digits and its doublings) and
// where the multiplications change to transforms (about 5,800 and 19,300 digits), with the
// runs of zeros and nines that carry across a split.
std::vector<std::string> digit_texts() {
  std::vector<std::string> texts = {"0", "7", "10", std::string(512, '9'),
                                    "1" + std::string(512, '0')};
  std::mt19937 random(17);
  constexpr std::size_t kSizes[] = {511,  513,  1024,  1025,  2049,  5000, 5800,
                                    8192, 8193, 16385, 20000, 32768, 40000};
  for (const std::size_t size : kSizes) {
    const std::string text = random_digits(size, random);
    texts.push_back(text);
    // Zeros across the low half, where a lost padding would show.
    std::string zeros = text;
    zeros.replace(1, size / 2, size / 2, '0');
    texts.push_back(zeros);
    // Nines across the upper half, where a quotient one unit short would show.
    std::string nines = text;
    nines.replace(0, size / 2, size / 2, '9');
    texts.push_back(nines);
    texts.push_back(std::string(1, '1').append(size, '0'));
    texts.push_back(std::string(size, '9'));
  }
  // Large enough for every multiplication of both conversions to go through transforms.
  texts.push_back(random_digits(70000, random));
  return texts;
}

TEST(BigIntegerText, DigitsRoundTripAndMatchTheIntegerTypesOwnConversion) {
  for (const std::string& text : digit_texts()) {
    const cpp_int value = integer_from_digits(text);
    EXPECT_EQ(value, cpp_int(text)) << text.size();
    EXPECT_EQ(value.str(), text) << text.size();
    std::string written;
    append_integer_digits(written, value);
    EXPECT_EQ(written, text) << text.size();
  }
}

TEST(BigIntegerText, BinaryPatternsMatchTheIntegerTypesOwnDigits) {
  std::mt19937_64 random(3);
  std::vector<cpp_int> values;
  constexpr std::size_t kLimbs[] = {100, 1000, 3000};
  for (const std::size_t limbs : kLimbs) {
    values.push_back(testing::random_limbs(limbs, random));
    values.push_back((cpp_int(1) << (64 * limbs)) - 1);
    values.push_back(cpp_int(1) << (64 * limbs));
  }
  for (const cpp_int& value : values) {
    std::string written;
    append_integer_digits(written, value);
    EXPECT_EQ(written, value.str()) << written.size();
  }
}

TEST(BigIntegerText, LeadingZerosAreNoPrefix) {
  EXPECT_EQ(integer_from_digits("0089"), 89);
  EXPECT_EQ(integer_from_digits("000"), 0);
  EXPECT_EQ(integer_from_digits(std::string(600, '0') + "12"), 12);
  std::string padded = std::string(300, '0') + std::string(700, '7');
  EXPECT_EQ(integer_from_digits(padded).str(), std::string(700, '7'));
}

std::size_t digit_count_of(const cpp_int& value) {
  std::string digits;
  append_integer_digits(digits, value);
  return digits.size();
}

TEST(BigIntegerText, LeastAndMostDigitsOfABitLengthAreThoseOfItsEnds) {
  EXPECT_EQ(least_integer_digits(0), 1U);
  EXPECT_EQ(most_integer_digits(0), 1U);
  // 1, 4 and 8 have one digit, 2^63 has 19 and 2^64 has 20; 2^3 - 1 = 7 and 2^4 - 1 = 15.
  EXPECT_EQ(least_integer_digits(1), 1U);
  EXPECT_EQ(least_integer_digits(3), 1U);
  EXPECT_EQ(least_integer_digits(4), 1U);
  EXPECT_EQ(least_integer_digits(5), 2U);
  EXPECT_EQ(least_integer_digits(64), 19U);
  EXPECT_EQ(least_integer_digits(65), 20U);
  EXPECT_EQ(most_integer_digits(3), 1U);
  EXPECT_EQ(most_integer_digits(4), 2U);
  EXPECT_EQ(most_integer_digits(64), 20U);
  // Every length up to a few thousand bits, and around the lengths where a digit is gained,
  // up to a million bits, against the digits themselves.
  std::vector<std::size_t> lengths;
  for (std::size_t bits = 1; bits <= 3000; ++bits) lengths.push_back(bits);
  for (const std::size_t bits : {9966U, 9967U, 33220U, 33221U, 100000U, 1000000U}) {
    lengths.push_back(bits);
  }
  for (const std::size_t bits : lengths) {
    const cpp_int least = cpp_int(1) << (bits - 1);
    const cpp_int most = (cpp_int(1) << bits) - 1;
    ASSERT_EQ(least_integer_digits(bits), digit_count_of(least)) << bits;
    ASSERT_EQ(most_integer_digits(bits), digit_count_of(most)) << bits;
  }
}

TEST(BigIntegerText, DigitCountsOfHugeLengthsFollowLog10Of2ToSixtyDigits) {
  // floor(k * log10(2)) by log10(2) to 60 digits (and log2(10) to 61), whose error for k
  // below 2^64 is below 10^-40, far from the nearest approach to an integer.
  const cpp_int log10_of_2("301029995663981195213738894724493026768189881462108541310427");
  const cpp_int scale = boost::multiprecision::pow(cpp_int(10), 60);
  for (const std::uint64_t k :
       {std::uint64_t{1} << 32, std::uint64_t{1} << 40, std::uint64_t{8'589'934'591},
        std::uint64_t{1} << 63, ~std::uint64_t{0} - 1, ~std::uint64_t{0}}) {
    const auto expected = static_cast<std::size_t>(cpp_int(k) * log10_of_2 / scale);
    EXPECT_EQ(least_integer_digits(k + 1 == 0 ? k : k + 1), expected + 1) << k;
    EXPECT_EQ(most_integer_digits(k), expected + 1) << k;
  }
  const cpp_int log2_of_10("3321928094887362347870319429489390175864831393024580612054756");
  for (const std::uint64_t digits :
       {std::uint64_t{1} << 32, std::uint64_t{1} << 40, std::uint64_t{1'000'000'000'000'000}}) {
    const auto expected = static_cast<std::size_t>(cpp_int(digits) * log2_of_10 / scale);
    EXPECT_EQ(most_integer_bits(digits), expected + 1) << digits;
  }
  for (std::size_t digits = 1; digits <= 2000; ++digits) {
    const cpp_int most = boost::multiprecision::pow(cpp_int(10), static_cast<unsigned>(digits)) - 1;
    ASSERT_EQ(most_integer_bits(digits), msb(most) + 1) << digits;
  }
}

// Sizes around the peaks of the measured work (the top power of ten near its largest share of
// the number), and far between them.
constexpr std::size_t kWorkBytes[] = {1, 300, 3500, 27273, 118030, 235182};

TEST(BigIntegerText, WritingDigitsHoldsNoMoreThanItsWorkBound) {
  std::mt19937_64 random(21);
  for (const std::size_t bytes : kWorkBytes) {
    const cpp_int value = testing::random_limbs((bytes + 7) / 8, random) >> (8 * (-bytes % 8));
    const std::size_t bits = msb(value) + 1;
    std::string digits;
    digits.reserve(most_integer_digits(bits));
    std::size_t held = 0;
    {
      const testing::AllocationPeak peak;
      append_integer_digits(digits, value);
      held = peak.bytes();
    }
    EXPECT_LE(held, integer_digits_work_bytes(bits)) << bytes;
    // Near the bound at the sizes where it matters.
    if (bytes > 100000) {
      EXPECT_GE(2 * held, integer_digits_work_bytes(bits)) << bytes;
    }
  }
}

TEST(BigIntegerText, ReadingDigitsHoldsNoMoreThanItsWorkBound) {
  std::mt19937 random(23);
  for (const std::size_t bytes : kWorkBytes) {
    const std::string text = random_digits(bytes * 12 / 5, random);
    std::size_t held = 0;
    cpp_int value;
    {
      const testing::AllocationPeak peak;
      value = integer_from_digits(text);
      held = peak.bytes();
    }
    // Beside the integer it returns.
    const std::size_t returned = value.backend().size() * sizeof(boost::multiprecision::limb_type);
    EXPECT_LE(held, integer_from_digits_work_bytes(text.size()) + returned) << bytes;
    if (bytes > 100000) {
      EXPECT_GE(2 * (held - returned), integer_from_digits_work_bytes(text.size())) << bytes;
    }
  }
}

}  // namespace
}  // namespace velmoran
