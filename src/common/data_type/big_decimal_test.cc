/*
 * Checks big decimals from each side: text for chosen unscaled integers and scales, and parsing
 * back to an exact integer and scale. It also covers the exact value of doubles and integers read
 * from two's complement bytes. The refusal tests fix the row bound at its boundary, check that the
 * work at that boundary fits kBatchBudgetBytes, and use an allocation peak to show that oversized
 * input is refused before any integer is built. Two local helpers build inputs from decimal digit
 * strings and raw byte values.
 */
#include "common/data_type/big_decimal.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "common/big_integer/big_integer_text.h"
#include "common/memory/batch_budget.h"
#include "common/text/row_text_bound.h"
#include "common/text/text_excerpt.h"
#include "support/allocation_cap_test_util.h"
#include "support/integer_digits_work_test_util.h"

namespace velmoran {
namespace {

// Each text starts from an empty string, so a result holds only what append_big_decimal_text
// wrote.
std::string big_decimal_text(const BigDecimal& decimal) {
  std::string out;
  append_big_decimal_text(out, decimal);
  return out;
}

// Digits given as a string, so unscaled values past 64 bits can be written literally.
BigDecimal decimal(const char* digits, std::int64_t scale) {
  return BigDecimal{boost::multiprecision::cpp_int(digits), scale};
}

struct TextCase {
  const char* digits;
  std::int64_t scale;
  const char* text;
};

TEST(BigDecimalTest, Text) {
  // Pairs sit on both sides of each switch to exponent form. "1" at scale 6 has five zeros after
  // the point, but at scale 7 it needs six, which is more than 5 + 1 digit allows, so it prints
  // "1E-7". Scale -15 vs -16 is the same edge for appended zeros. The two int64 extremes show the
  // exponent's magnitude computed unsigned: min gives 2^63.
  const TextCase cases[] = {
      {"1234500", 4, "123.4500"},
      {"-1234500", 4, "-123.4500"},
      {"1", 6, "0.000001"},
      {"1", 7, "1E-7"},
      {"-1", 7, "-1E-7"},
      {"123", 9, "1.23E-7"},
      {"123", 8, "0.00000123"},
      {"1", -15, "1000000000000000"},
      {"1", -16, "1E+16"},
      {"12", -16, "1.2E+17"},
      {"-12", -16, "-1.2E+17"},
      {"0", 6, "0.000000"},
      {"0", 7, "0E-7"},
      {"0", 0, "0"},
      {"0", -7, "0"},
      {"0", -16, "0E+16"},
      {"7", 0, "7"},
      {"5", 1, "0.5"},
      {"123456789012345678901234567890", 10, "12345678901234567890.1234567890"},
      {"1", std::numeric_limits<std::int64_t>::max(), "1E-9223372036854775807"},
      {"1", std::numeric_limits<std::int64_t>::min(), "1E+9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(big_decimal_text(decimal(c.digits, c.scale)), c.text) << c.digits << " " << c.scale;
  }
}

struct ParseCase {
  const char* text;
  const char* digits;
  std::int64_t scale;
};

TEST(BigDecimalTest, ParseKeepsTheWrittenScale) {
  // "7." and ".5" need digits on one side only, and "0089" drops its leading zeros. "-0" becomes
  // plain zero, and "1e3" carries the exponent as scale -3 since it has no fraction digits.
  const ParseCase cases[] = {
      {"1.50", "150", 2}, {"-0.001", "-1", 3}, {"+7", "7", 0},    {"7.", "7", 0}, {".5", "5", 1},
      {"1e3", "1", -3},   {"1.5E-2", "15", 3}, {"0089", "89", 0}, {"-0", "0", 0},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_big_decimal(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text;
    EXPECT_EQ(*parsed, decimal(c.digits, c.scale)) << c.text;
  }
}

TEST(BigDecimalTest, ParseRejects) {
  // The last two pass the syntax but overflow. The first exponent does not fit 64 bits. For
  // "1.5e-9223372036854775807", one fraction digit minus that exponent would exceed int64's
  // maximum by one, since max + exponent is 0. Every text here is short, so the message quotes it
  // whole.
  for (const char* text : {"", "-", ".", "1..2", "1e", "1e+", "abc", "1 ", "0x10",
                           "1e99999999999999999999", "1.5e-9223372036854775807"}) {
    const auto parsed = parse_big_decimal(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), "invalid decimal number: \"" + std::string(text) + "\"");
  }
}

TEST(BigDecimalTest, ExactValueOfDoubles) {
  EXPECT_EQ(big_decimal_from_double(0.5), decimal("5", 1));
  EXPECT_EQ(big_decimal_from_double(-2.0), decimal("-2", 0));
  EXPECT_EQ(big_decimal_from_double(0.0), decimal("0", 0));
  // The binary value nearest 0.1 written out in full, which shows that no rounding happens.
  EXPECT_EQ(big_decimal_text(*big_decimal_from_double(0.1)),
            "0.1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(big_decimal_from_double(1e20), decimal("100000000000000000000", 0));
  EXPECT_EQ(big_decimal_from_double(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(big_decimal_from_double(-std::numeric_limits<double>::infinity()), std::nullopt);
  // denorm_min is a mantissa of 1 at 2^-1074, so it becomes 5^1074 at scale 1074.
  const auto smallest = big_decimal_from_double(std::numeric_limits<double>::denorm_min());
  ASSERT_TRUE(smallest.has_value());
  EXPECT_EQ(smallest->scale, 1074);
}

TEST(BigDecimalTest, ParseQuotesAnExcerptOfALongText) {
  // Invalid at its end: the whole text within the excerpt, its first bytes past it.
  const std::string within = std::string(kExcerptBytes - 1, '7') + "x";
  ASSERT_FALSE(parse_big_decimal(within).ok());
  // A text of exactly kExcerptBytes bytes is quoted whole.
  EXPECT_EQ(parse_big_decimal(within).error(), "invalid decimal number: \"" + within + "\"");
  const std::string past = std::string(kExcerptBytes, '7') + "x";
  ASSERT_FALSE(parse_big_decimal(past).ok());
  // One byte more cuts the quote at kExcerptBytes and appends the total length, so "1025 bytes"
  // fixes kExcerptBytes at 1024.
  EXPECT_EQ(parse_big_decimal(past).error(),
            "invalid decimal number: \"" + std::string(kExcerptBytes, '7') + "\"… (1025 bytes)");
}

// The longest bit length whose least digits a row holds, that of 10^kRowTextBound - 1: the
// most bits of a row's digits.
std::size_t longest_bits_for_a_row() {
  // The loop below counts down one bit at a time, so the start must lie above the answer but near
  // it. 3322 bits per thousand digits is just above what a decimal digit needs.
  std::size_t bits = kRowTextBound / 1000 * 3322;  // above log2(10) * kRowTextBound
  while (least_integer_digits(bits) > kRowTextBound) --bits;
  return bits;
}

TEST(BigDecimalTest, ParseRefusesMoreSignificantDigitsThanARowHolds) {
  // The bound itself passes and one digit more fails; the message shows kRowTextBound as
  // 268435456.
  EXPECT_EQ(decimal_digits_refusal(kRowTextBound), std::nullopt);
  EXPECT_EQ(decimal_digits_refusal(kRowTextBound + 1),
            "a decimal number of 268435457 digits is more than a row may hold (268435456 bytes)");
  // Reading a row's digits, with the text they are read from and the integer they make, fits a
  // batch.
  const std::size_t bits = longest_bits_for_a_row();
  // Bounds the text read, the parse's working memory from the test utility, and the resulting
  // integer's bytes together at the longest bit length a row allows.
  EXPECT_LE(kRowTextBound + testing::integer_from_digits_work_bound(bits) + bits / 8 + 1,
            kBatchBudgetBytes);
  // Leading zeros are no significant digits, and the digits read are exact.
  std::mt19937 random(3);
  std::string digits(100000, '0');
  for (char& c : digits) c = static_cast<char>('0' + random() % 10);
  // A nonzero first digit keeps the 5000 zeros before it the only leading zeros.
  digits[0] = '4';
  // With no point, "e-3" makes the scale 0 - (-3) = 3.
  const auto parsed = parse_big_decimal("-" + std::string(5000, '0') + digits + "e-3");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->unscaled, -boost::multiprecision::cpp_int(digits));
  EXPECT_EQ(parsed->scale, 3);
}

// Only the low eight bits of each value survive the cast to char.
std::string bytes_of(std::initializer_list<unsigned> values) {
  std::string bytes;
  for (const unsigned value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

struct TwosComplementCase {
  std::string bytes;
  const char* value;
};

TEST(BigDecimalTest, TwosComplementBytesAreTheUnscaledInteger) {
  // Sign bytes are skipped only when the next byte has the same top bit. So {0xff, 0x7f} is kept
  // whole: 0xff7f - 2^16 = -129. In {0xff, 0x80}, the 0xff is dropped, leaving -128.
  const TwosComplementCase cases[] = {
      {"", "0"},
      {bytes_of({0x00}), "0"},
      {bytes_of({0x01}), "1"},
      {bytes_of({0x7f}), "127"},
      {bytes_of({0x80}), "-128"},
      {bytes_of({0xff}), "-1"},
      {bytes_of({0x00, 0x80}), "128"},
      {bytes_of({0xff, 0x7f}), "-129"},
      {bytes_of({0xff, 0x80}), "-128"},
      {bytes_of({0x00, 0x00, 0x01, 0x00}), "256"},
      {bytes_of({0xff, 0xff, 0xff, 0x00}), "-256"},
      {bytes_of({0x80, 0x00, 0x00}), "-8388608"},
      // Long runs of sign bytes are skipped, not imported.
      {std::string(100000, '\0') + bytes_of({0x05}), "5"},
      {std::string(100000, '\xff') + bytes_of({0xfb}), "-5"},
  };
  for (const TwosComplementCase& c : cases) {
    // The scale is passed through untouched; only the bytes decide the integer.
    const auto decimal = big_decimal_from_twos_complement(c.bytes, 2);
    ASSERT_TRUE(decimal.ok()) << c.value;
    EXPECT_EQ(*decimal, (BigDecimal{boost::multiprecision::cpp_int(c.value), 2})) << c.value;
  }
}

TEST(BigDecimalTest, TwosComplementRefusesDigitsPastARowBeforeAnyIntegerExists) {
  const std::size_t longest = longest_bits_for_a_row();
  EXPECT_EQ(least_integer_digits(longest), kRowTextBound);
  EXPECT_EQ(decimal_bits_refusal(longest, longest / 8 + 1), std::nullopt);
  // Writing them, with the magnitude, the bytes it is read from and the digits, fits a batch.
  EXPECT_LE(testing::integer_digits_work_bound(longest) + 2 * (longest / 8 + 1) +
                most_integer_digits(longest),
            kBatchBudgetBytes);
  EXPECT_EQ(decimal_bits_refusal(longest + 1, 1000),
            "a decimal of 1000 bytes would need at least 268435457 bytes to write its digits, "
            "more than a row may hold (268435456 bytes)");
  // A first byte and as many bytes after it as make one bit more than the longest, which a
  // row cannot hold: refused by its first byte and its length, whatever follows, positive,
  // behind sign bytes, or negative (its complement of as many bits).
  const std::size_t lead_bits = longest + 1 - 8 * (longest / 8);
  ASSERT_LE(lead_bits, 7U);
  std::string behind_sign(3 + 1 + longest / 8, '\0');
  behind_sign[3] = static_cast<char>((1U << lead_bits) - 1);
  const std::string_view past = std::string_view(behind_sign).substr(3);
  std::string negative(past.size(), '\xff');
  // Complementing the first byte and filling the rest with 0xff gives a negative number whose
  // complement is `past`, with the same bit length.
  negative[0] = static_cast<char>(~past[0]);
  for (const std::string_view bytes :
       {past, std::string_view(negative), std::string_view(behind_sign)}) {
    // Counts allocations made while `peak` lives. Staying under 4 KiB shows that no integer of the
    // refused size was ever built.
    const testing::AllocationPeak peak;
    const auto refused = big_decimal_from_twos_complement(bytes, 0);
    EXPECT_LT(peak.bytes(), std::size_t{4} << 10);  // the reason only
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              ErrorCode::MemoryQuotaExceeded(*decimal_bits_refusal(longest + 1, bytes.size())));
  }
}

TEST(BigDecimalTest, TwosComplementWithinTheBoundsPrintsItsExactDigits) {
  std::mt19937 random(8);
  std::string bytes(16 << 10, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  // A top bit of 1 makes the value negative. The expected integer subtracts 2^(8n) from the whole
  // import, independent of how sign bytes are skipped, and at scale 0 the text is just the signed
  // digits.
  bytes[0] = '\x9c';  // negative
  const auto decimal = big_decimal_from_twos_complement(bytes, 0);
  ASSERT_TRUE(decimal.ok());
  boost::multiprecision::cpp_int expected;
  import_bits(expected, bytes.begin(), bytes.end(), 8, true);
  expected -= boost::multiprecision::cpp_int(1) << (8 * bytes.size());
  EXPECT_EQ(big_decimal_text(*decimal), expected.str());
}

}  // namespace
}  // namespace velmoran
