// Arbitrary-precision decimals: an unbounded integer times ten to the power of minus the scale.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/error/error_code.h"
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

// Why a decimal whose magnitude has `bit_length` bits, from `byte_count` bytes, is not written:
// its least digits (least_integer_digits) pass kRowTextBound. Nothing when it may be written.
// The longest that may, of 891,723,283 bits (111 MB) and 268,435,457 digits at the most, holds
// 1.42 GiB beside them as its digits are written (13.672 bytes for each of its bytes, the most
// that writing holds: big_integer_text.h), and reading a row's digits holds 0.72 GiB (6.97
// bytes a byte, at most 11.582 elsewhere): within a batch's budget (kBatchBudgetBytes) with its
// input.
std::optional<std::string> decimal_bits_refusal(std::size_t bit_length, std::size_t byte_count);
// The same for a decimal read from `digit_count` significant digits.
std::optional<std::string> decimal_digits_refusal(std::size_t digit_count);

// Reads a decimal number: optional sign, digits with an optional point (digits on at least
// one side), optional exponent "e"/"E" with optional sign. The scale is the number of
// fraction digits minus the exponent. Fails with a message for anything else, quoting an
// excerpt of the text (text_excerpt.h), and with decimal_digits_refusal's reason, before any
// integer is made, for more significant digits than a row may hold.
Result<BigDecimal, std::string> parse_big_decimal(std::string_view text);

// The decimal of an unscaled integer in two's complement, most significant byte first (no
// bytes: 0), and a scale. Refused with MemoryQuotaExceeded and decimal_bits_refusal's reason
// before any integer is made when its digits would not fit a row: its bit length is told by its
// first bytes once the leading sign bytes (0x00 before a byte below 0x80, 0xFF before one above)
// are skipped, one bit short at most for a negative number (-2^k has one bit more than the bytes'
// complement), so that the refusal never refuses a number whose digits fit.
Result<BigDecimal> big_decimal_from_twos_complement(std::string_view big_endian_bytes,
                                                    std::int64_t scale);
// Why big_decimal_from_twos_complement refuses those bytes, found as it finds it; nothing when it
// makes their decimal.
std::optional<std::string> twos_complement_refusal(std::string_view big_endian_bytes);

// The digits that the decimal of those bytes prints at the least, without a sign or a point: a
// lower bound found from the same first bytes, before any integer is made.
std::size_t least_twos_complement_digits(std::string_view big_endian_bytes);

// The exact decimal value of a binary double; nothing for NaN and the infinities.
std::optional<BigDecimal> big_decimal_from_double(double value);

}  // namespace velmoran
