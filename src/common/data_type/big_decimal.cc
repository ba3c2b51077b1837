#include "common/data_type/big_decimal.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include "common/big_integer/big_integer_text.h"
#include "common/text/row_text_bound.h"
#include "common/text/text_excerpt.h"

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

void append_double_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

std::string invalid_decimal_text(std::string_view text) {
  std::string failure = "invalid decimal number: ";
  append_excerpt(failure, text, append_double_quoted);
  return failure;
}

// Where the digits of a number are, with and without its leading zeros, found before any is
// copied, so that a text of too many is refused at the cost of one look at its bytes.
struct DecimalDigits {
  std::string_view digits;  // with the point, up to what follows them
  std::size_t count = 0;    // of digits, leading zeros too
  std::size_t significant_count = 0;
  std::int64_t fraction_digits = 0;
};

DecimalDigits find_digits(std::string_view text) {
  DecimalDigits found;
  bool seen_point = false;
  std::size_t position = 0;
  for (; position < text.size(); ++position) {
    const char c = text[position];
    if (is_digit(c)) {
      ++found.count;
      if (c != '0' || found.significant_count != 0) ++found.significant_count;
      if (seen_point) ++found.fraction_digits;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  found.digits = text.substr(0, position);
  return found;
}

// The digits without the point and the leading zeros, which add nothing to the integer.
std::string significant_digits(const DecimalDigits& found) {
  std::string digits;
  digits.reserve(found.significant_count);
  for (const char c : found.digits) {
    if (c != '.' && (c != '0' || !digits.empty())) digits.push_back(c);
  }
  return digits;
}

// The bit length of a two's complement integer by its first byte that is not a sign byte, and
// the bytes from there.
struct SignificantBytes {
  std::string_view bytes;
  std::size_t bit_length = 0;  // of the magnitude, one short at most for a negative number
};

SignificantBytes significant_bytes(std::string_view bytes) {
  if (bytes.empty()) return {};
  const bool negative = static_cast<unsigned char>(bytes.front()) >= 0x80;
  const char sign = negative ? '\xff' : '\0';
  std::size_t first = 0;
  while (first + 1 < bytes.size() && bytes[first] == sign &&
         (static_cast<unsigned char>(bytes[first + 1]) >= 0x80) == negative) {
    ++first;
  }
  // The magnitude of a negative number is its complement plus one, of at least the
  // complement's length. A first byte of no bits (0x00, or 0xFF for a negative number) is
  // followed by one whose top bit counts, or by none.
  auto lead = static_cast<unsigned char>(bytes[first]);
  if (negative) lead = static_cast<unsigned char>(~lead);
  const std::size_t rest_bits = 8 * (bytes.size() - first - 1);
  const auto lead_bits = static_cast<std::size_t>(std::bit_width(lead));
  const std::size_t bit_length = lead_bits == 0 ? rest_bits : lead_bits + rest_bits;
  return {bytes.substr(first), bit_length};
}

boost::multiprecision::cpp_int twos_complement_integer(std::string_view bytes) {
  cpp_int integer;
  if (bytes.empty()) return integer;
  boost::multiprecision::import_bits(integer, bytes.begin(), bytes.end(), 8, true);
  if (static_cast<unsigned char>(bytes.front()) >= 0x80) {
    integer -= cpp_int(1) << (8 * bytes.size());
  }
  return integer;
}

std::string row_bound_text() {
  return fmt::format("more than a row may hold ({} bytes)", kRowTextBound);
}

}  // namespace

// Every bit length whose least digits a row holds is written within a batch's budget, and every
// digit count a row holds is read within it (big_decimal_test checks the longest of each), so
// the row bound is the one refusal.
std::optional<std::string> decimal_bits_refusal(std::size_t bit_length, std::size_t byte_count) {
  const std::size_t least_digits = least_integer_digits(bit_length);
  if (least_digits <= kRowTextBound) return std::nullopt;
  return fmt::format("a decimal of {} bytes would need at least {} bytes to write its digits, {}",
                     byte_count, least_digits, row_bound_text());
}

std::optional<std::string> decimal_digits_refusal(std::size_t digit_count) {
  if (digit_count <= kRowTextBound) return std::nullopt;
  return fmt::format("a decimal number of {} digits is {}", digit_count, row_bound_text());
}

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

Result<BigDecimal, std::string> parse_big_decimal(std::string_view text) {
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  const DecimalDigits found = find_digits(rest);
  if (found.count == 0) return fail(invalid_decimal_text(text));
  rest.remove_prefix(found.digits.size());
  std::int64_t exponent = 0;
  if (!rest.empty()) {
    if (rest[0] != 'e' && rest[0] != 'E') return fail(invalid_decimal_text(text));
    if (!read_exponent(rest.substr(1), exponent)) return fail(invalid_decimal_text(text));
  }
  // scale = fraction digits - exponent, which only a negative exponent can overflow.
  if (exponent < 0 && found.fraction_digits > std::numeric_limits<std::int64_t>::max() + exponent) {
    return fail(invalid_decimal_text(text));
  }
  if (std::optional<std::string> refusal = decimal_digits_refusal(found.significant_count)) {
    return fail(std::move(*refusal));
  }
  BigDecimal decimal;
  if (found.significant_count != 0)
    decimal.unscaled = integer_from_digits(significant_digits(found));
  if (negative) decimal.unscaled = -decimal.unscaled;
  decimal.scale = found.fraction_digits - exponent;
  return decimal;
}

Result<BigDecimal> big_decimal_from_twos_complement(std::string_view big_endian_bytes,
                                                    std::int64_t scale) {
  if (std::optional<std::string> refusal = twos_complement_refusal(big_endian_bytes)) {
    return fail(ErrorCode::MemoryQuotaExceeded(std::move(*refusal)));
  }
  return BigDecimal{twos_complement_integer(significant_bytes(big_endian_bytes).bytes), scale};
}

std::optional<std::string> twos_complement_refusal(std::string_view big_endian_bytes) {
  return decimal_bits_refusal(significant_bytes(big_endian_bytes).bit_length,
                              big_endian_bytes.size());
}

std::size_t least_twos_complement_digits(std::string_view big_endian_bytes) {
  return least_integer_digits(significant_bytes(big_endian_bytes).bit_length);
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
