#include "common/data_type/big_decimal.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "common/big_integer/big_integer_text.h"
#include "common/text/row_text_bound.h"

namespace velmoran {
namespace {

using boost::multiprecision::cpp_int;

// Beyond these the plain notation would hold long runs of zeros, so the exponent form is used.
constexpr std::int64_t kMaxLeadingFractionZeros = 5;
constexpr std::int64_t kMaxAppendedZeros = 15;

// The digits are as many as the answer's bytes allow, about 2.4 for each: they are cut where
// the text passes cell_text_full.
void append_exponent_form(std::string& out, std::string_view digits, std::int64_t scale) {
  out.push_back(digits[0]);
  if (digits.size() > 1) {
    out.push_back('.');
    append_cell_text(out, digits.substr(1));
  }
  // The exponent is (digits - 1) - scale, which may lie outside 64 signed bits; its sign and
  // magnitude are computed apart, the magnitude as a modular difference that cannot wrap.
  const auto top = static_cast<std::int64_t>(digits.size()) - 1;
  const bool negative = scale > top;
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(scale) - static_cast<std::uint64_t>(top)
               : static_cast<std::uint64_t>(top) - static_cast<std::uint64_t>(scale);
  out.push_back('E');
  out.push_back(negative ? '-' : '+');
  out.append(std::to_string(magnitude));
}

void append_plain_form(std::string& out, std::string_view digits, std::int64_t scale) {
  const auto digit_count = static_cast<std::int64_t>(digits.size());
  if (scale <= 0) {
    append_cell_text(out, digits);
    // Zeros appended to a zero would only be leading zeros.
    if (digits != "0") out.append(static_cast<std::size_t>(-scale), '0');
  } else if (digit_count > scale) {
    const auto integer_digits = static_cast<std::size_t>(digit_count - scale);
    append_cell_text(out, digits.substr(0, integer_digits));
    out.push_back('.');
    append_cell_text(out, digits.substr(integer_digits));
  } else {
    out.append("0.");
    out.append(static_cast<std::size_t>(scale - digit_count), '0');
    append_cell_text(out, digits);
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the exponent's digits; false when they do not fit 64 bits.
bool read_exponent(std::string_view text, std::int64_t& exponent) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  std::uint64_t magnitude = 0;
  for (char c : text) {
    if (!is_digit(c)) return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (std::uint64_t{1} << 63) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  if (magnitude > (std::uint64_t{1} << 63) - (negative ? 0 : 1)) return false;
  exponent = negative ? static_cast<std::int64_t>(std::uint64_t{0} - magnitude)
                      : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace

void append_big_decimal_text(std::string& out, const BigDecimal& decimal) {
  if (decimal.unscaled < 0) out.push_back('-');
  std::string digits;
  append_integer_digits(digits, abs(decimal.unscaled));
  const auto digit_count = static_cast<std::int64_t>(digits.size());
  const std::int64_t scale = decimal.scale;
  // Written so that neither comparison can overflow for any scale.
  const bool too_many_leading_zeros = scale > kMaxLeadingFractionZeros + digit_count;
  const bool too_many_appended_zeros = scale < -kMaxAppendedZeros;
  if (too_many_leading_zeros || too_many_appended_zeros) {
    append_exponent_form(out, digits, scale);
  } else {
    append_plain_form(out, digits, scale);
  }
}

std::string big_decimal_text(const BigDecimal& decimal) {
  std::string out;
  append_big_decimal_text(out, decimal);
  return out;
}

Result<BigDecimal, std::string> parse_big_decimal(std::string_view text) {
  const auto failure = [text] { return "invalid decimal number: \"" + std::string(text) + "\""; };
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  std::string digits;
  std::int64_t fraction_digits = 0;
  bool seen_point = false;
  std::size_t position = 0;
  for (; position < rest.size(); ++position) {
    const char c = rest[position];
    if (is_digit(c)) {
      digits.push_back(c);
      if (seen_point) ++fraction_digits;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) return fail(failure());
  std::int64_t exponent = 0;
  if (position < rest.size()) {
    if (rest[position] != 'e' && rest[position] != 'E') return fail(failure());
    if (!read_exponent(rest.substr(position + 1), exponent)) return fail(failure());
  }
  // scale = fraction digits - exponent, which only a negative exponent can overflow.
  if (exponent < 0 && fraction_digits > std::numeric_limits<std::int64_t>::max() + exponent) {
    return fail(failure());
  }
  BigDecimal decimal;
  decimal.unscaled = integer_from_digits(digits);
  if (negative) decimal.unscaled = -decimal.unscaled;
  decimal.scale = fraction_digits - exponent;
  return decimal;
}

std::optional<BigDecimal> big_decimal_from_double(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  int binary_exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &binary_exponent);
  // fraction * 2^53 is the exact 53-bit mantissa.
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  binary_exponent -= 53;
  while (mantissa != 0 && mantissa % 2 == 0) {
    mantissa /= 2;
    ++binary_exponent;
  }
  BigDecimal decimal;
  if (mantissa == 0) return decimal;
  decimal.unscaled = mantissa;
  if (binary_exponent >= 0) {
    decimal.unscaled <<= binary_exponent;
  } else {
    // m / 2^k = m * 5^k / 10^k
    decimal.unscaled *=
        boost::multiprecision::pow(cpp_int(5), static_cast<unsigned>(-binary_exponent));
    decimal.scale = -binary_exponent;
  }
  if (value < 0) decimal.unscaled = -decimal.unscaled;
  return decimal;
}

}  // namespace velmoran
