// Arbitrary-precision decimals: an unbounded integer times ten to the power of minus the scale.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text/result.h"

namespace velmoran {

struct BigDecimal {
  boost::multiprecision::cpp_int unscaled;  // integer 1234500 with scale 4 is 123.4500
  std::int64_t scale = 0;
  friend bool operator==(const BigDecimal&, const BigDecimal&) = default;
};

struct BigDecimalValue {
  BigDecimal decimal;
  friend bool operator==(const BigDecimalValue&, const BigDecimalValue&) = default;
};

// Plain notation with exactly `scale` fraction digits, or exponent notation ("1E-7",
// "1.2E+17") when more than 5 zeros would follow the point before the first digit or more
// than 15 zeros would be appended for a negative scale.
void append_big_decimal_text(std::string& out, const BigDecimal& decimal);
std::string big_decimal_text(const BigDecimal& decimal);

// Reads a decimal number: optional sign, digits with an optional point (digits on at least
// one side), optional exponent "e"/"E" with optional sign. The scale is the number of
// fraction digits minus the exponent. Fails with a message for anything else.
Result<BigDecimal, std::string> parse_big_decimal(std::string_view text);

// The exact decimal value of a binary double; nothing for NaN and the infinities.
std::optional<BigDecimal> big_decimal_from_double(double value);

}  // namespace velmoran
