#include "common/big_integer/big_integer_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "support/allocation_cap_test_util.h"
#include "support/integer_digits_work_test_util.h"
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
  // floor(k * log10(2)) by log10(2) to 60 digits, whose error for k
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
}

// The bytes a conversion holds for each byte of its number, at least, at the sizes where it
// peaks; 0 where it is not at a peak.
struct WorkCase {
  std::size_t size;  // bits of the magnitude written, or digits read
  std::size_t least_bytes_a_byte;
};

// A magnitude of `bits` bits, its leading bit set.
cpp_int random_magnitude(std::size_t bits, std::mt19937_64& random) {
  return testing::random_limbs(bits / 64 + 1, random) >> (64 - bits % 64) | cpp_int(1)
                                                                                << (bits - 1);
}

// Writing peaks where the digit count passes 512 * 2^L, at the levels of powers of ten: at
// 435,412 and 870,824 bits (131,073 and 262,145 digits, 13.07 and 13.37 bytes a byte), toward
// 13.67 far beyond; it falls to some 10 bytes a byte before the next level (1,741,624 bits).
constexpr WorkCase kWritingCases[] = {{8, 0},       {2400, 0},    {28000, 0},  {218184, 0},
                                      {435412, 13}, {870824, 13}, {1741624, 0}};

TEST(BigIntegerText, WritingDigitsHoldsNoMoreThanItsWorkBound) {
  std::mt19937_64 random(21);
  for (const WorkCase& c : kWritingCases) {
    const cpp_int value = random_magnitude(c.size, random);
    ASSERT_EQ(msb(value) + 1, c.size);
    std::string digits;
    digits.reserve(most_integer_digits(c.size));
    std::size_t held = 0;
    {
      const testing::AllocationPeak peak;
      append_integer_digits(digits, value);
      held = peak.bytes();
    }
    EXPECT_LE(held, testing::integer_digits_work_bound(c.size)) << c.size;
    EXPECT_GE(held, c.least_bytes_a_byte * (c.size / 8)) << c.size;
  }
}

// Reading peaks just past 2^k bits from k = 19, where the transforms of the top products
// double in length: at 157,866 and 315,700 digits (just past 2^19 and 2^20 bits, 11.24 and
// 11.41 bytes a byte), toward 11.58 far beyond; it falls to some 7.7 bytes a byte just below
// 2^k bits (315,652 digits), and holds 9.37 at 1,048,577 digits, past a level of powers of ten.
constexpr WorkCase kReadingCases[] = {{1, 0},       {600, 0},    {8400, 0},    {65500, 0},
                                      {157866, 11}, {315652, 0}, {315700, 11}, {1048577, 9}};

TEST(BigIntegerText, ReadingDigitsHoldsNoMoreThanItsWorkBound) {
  std::mt19937 random(23);
  for (const WorkCase& c : kReadingCases) {
    const std::string text = random_digits(c.size, random);
    std::size_t held = 0;
    cpp_int value;
    {
      const testing::AllocationPeak peak;
      value = integer_from_digits(text);
      held = peak.bytes();
    }
    // Beside the integer it returns, whose limbs a short one holds in itself.
    const std::size_t returned = value.backend().size() * sizeof(boost::multiprecision::limb_type);
    const std::size_t beside = held - std::min(held, returned);
    const std::size_t bits = msb(value) + 1;
    EXPECT_LE(beside, testing::integer_from_digits_work_bound(bits)) << c.size;
    EXPECT_GE(beside, c.least_bytes_a_byte * (bits / 8)) << c.size;
  }
}

}  // namespace
}  // namespace velmoran
