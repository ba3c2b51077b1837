#include "common/big_integer/big_integer_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace velmoran
