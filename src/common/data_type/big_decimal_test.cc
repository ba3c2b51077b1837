#include "common/data_type/big_decimal.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmoran {
namespace {

BigDecimal decimal(const char* digits, std::int64_t scale) {
  return BigDecimal{boost::multiprecision::cpp_int(digits), scale};
}

struct TextCase {
  const char* digits;
  std::int64_t scale;
  const char* text;
};

TEST(BigDecimalTest, Text) {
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
  EXPECT_EQ(big_decimal_text(*big_decimal_from_double(0.1)),
            "0.1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(big_decimal_from_double(1e20), decimal("100000000000000000000", 0));
  EXPECT_EQ(big_decimal_from_double(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(big_decimal_from_double(-std::numeric_limits<double>::infinity()), std::nullopt);
  const auto smallest = big_decimal_from_double(std::numeric_limits<double>::denorm_min());
  ASSERT_TRUE(smallest.has_value());
  EXPECT_EQ(smallest->scale, 1074);
}

}  // namespace
}  // namespace velmoran
