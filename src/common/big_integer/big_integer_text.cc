#include "common/big_integer/big_integer_text.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/big_integer/big_integer_multiply.h"

namespace velmoran {
namespace {

using boost::multiprecision::cpp_int;

// Numbers of up to twice this many digits are converted by the integer type itself, whose
// quadratic conversion is the fastest at that size.
constexpr std::size_t kDirectDigits = 256;
// Reciprocals of up to this many bits are computed by one division.
constexpr std::size_t kDirectReciprocalBits = 4096;

std::size_t bit_length(const cpp_int& value) {
  return value == 0 ? 0 : static_cast<std::size_t>(boost::multiprecision::msb(value)) + 1;
}

// floor(2^(2 * bits) / divisor), give or take a few units, for a divisor of exactly `bits`
// bits: by Newton's iteration from the reciprocal of its upper half, so that it costs a few
// multiplications of its size. divide() mends the few units.
cpp_int reciprocal(const cpp_int& divisor, std::size_t bits) {
  if (bits <= kDirectReciprocalBits) return (cpp_int(1) << (2 * bits)) / divisor;
  const std::size_t half = bits / 2 + 1;
  const std::size_t dropped = bits - half;
  // x = 2^(2 * bits) / divisor from y = 2^(2 * half) / upper: x is about y * 2^dropped, and one
  // step x' = 2x - divisor * x^2 / 2^(2 * bits) doubles its correct bits. Kept in terms of the
  // short y, the step multiplies numbers of half the size.
  const cpp_int upper = divisor >> dropped;
  const cpp_int y = reciprocal(upper, half);
  return ((2 * y) << dropped) - (multiply(divisor, square(y)) >> (2 * bits - 2 * dropped));
}

std::size_t limb_bound(std::size_t bits) { return bits / 64 + 1; }

// 10^(kDirectDigits * 2^level) for level 0 up to the first one whose square reaches
// `digit_count` digits, each squared from the one before by `square_of`.
template <typename Power, typename Square>
std::vector<Power> ten_powers(std::size_t digit_count, Square square_of) {
  std::vector<Power> powers;
  powers.emplace_back(boost::multiprecision::pow(cpp_int(10), static_cast<unsigned>(kDirectDigits)),
                      kDirectDigits);
  while (2 * powers.back().digits < digit_count) {
    powers.emplace_back(square_of(powers.back()), 2 * powers.back().digits);
  }
  return powers;
}

// `power`, ready to multiply numbers below itself.
RepeatedFactor multiplier_of_smaller(cpp_int power) {
  const std::size_t limbs = limb_bound(bit_length(power));
  return RepeatedFactor(std::move(power), limbs);
}

// A power of ten that joins digit groups: it multiplies numbers below itself.
struct JoiningPower {
  JoiningPower(cpp_int power, std::size_t digit_count)
      : digits(digit_count), value(multiplier_of_smaller(std::move(power))) {}

  std::size_t digits;
  RepeatedFactor value;
};

// A power of ten that splits numbers below its square: its reciprocal multiplies them for the
// quotient, and it multiplies the quotient for the remainder, of which only the low limbs
// are unknown.
struct SplittingPower {
  SplittingPower(cpp_int power, std::size_t digit_count)
      : bits(bit_length(power)), digits(digit_count), value(std::move(power)) {}

  std::size_t bits;  // value < 2^bits
  std::size_t digits;
  WrappedFactor value;
  RepeatedFactor inverse{0, 0};  // about 2^(2 * bits) / value
};

std::vector<JoiningPower> joining_powers(std::size_t digit_count) {
  return ten_powers<JoiningPower>(digit_count,
                                  [](const JoiningPower& power) { return power.value.squared(); });
}

std::vector<SplittingPower> splitting_powers(std::size_t digit_count) {
  std::vector<SplittingPower> powers = ten_powers<SplittingPower>(
      digit_count, [](const SplittingPower& power) { return square(power.value.value()); });
  // Only the largest reciprocal is computed by Newton's iteration. 2^(2 * bits) / P follows
  // from the one of P^2 as P * (2^(2 * bits') / P^2) / 2^(2 * bits' - 2 * bits), where the
  // few units of error of the larger one shrink to less than one.
  SplittingPower& top = powers.back();
  top.inverse = RepeatedFactor(reciprocal(top.value.value(), top.bits), limb_bound(top.bits) + 1);
  for (std::size_t level = powers.size() - 1; level > 0; --level) {
    const SplittingPower& above = powers[level];
    SplittingPower& below = powers[level - 1];
    below.inverse = RepeatedFactor(
        above.inverse.times(below.value.value()) >> (2 * above.bits - 2 * below.bits),
        limb_bound(below.bits) + 1);
  }
  return powers;
}

// (quotient, remainder) of `value` by `power`, for a value below 2^(2 * power.bits).
std::pair<cpp_int, cpp_int> divide(const cpp_int& value, const SplittingPower& power) {
  // The low bits of the value move the estimate by less than one unit: dropping them halves
  // the multiplication.
  const std::size_t dropped = power.bits - 2;
  cpp_int quotient = power.inverse.times(value >> dropped) >> (2 * power.bits - dropped);
  // The estimate is off by a few units at most, so the remainder lies within a few divisors
  // of zero, far inside half the modulus of the wrapped product: its residue tells it.
  const WrappedFactor& divisor = power.value;
  cpp_int remainder = divisor.reduce(value) - divisor.times(quotient);
  if (remainder < 0) remainder += divisor.modulus();
  if (remainder > divisor.modulus() >> 1) remainder -= divisor.modulus();
  while (remainder < 0) {
    --quotient;
    remainder += divisor.value();
  }
  while (remainder >= divisor.value()) {
    ++quotient;
    remainder -= divisor.value();
  }
  return {std::move(quotient), std::move(remainder)};
}

// Appends `value`, below 10^(2 * powers[level].digits), padded with leading zeros to exactly
// that many digits when `padded`.
void append_digits(std::string& out, const cpp_int& value,
                   const std::vector<SplittingPower>& powers, std::size_t level, bool padded) {
  const std::size_t width = 2 * powers[level].digits;
  if (width <= 2 * kDirectDigits) {
    const std::string digits = value.str();
    if (padded) out.append(width - digits.size(), '0');
    out.append(digits);
    return;
  }
  const auto [high, low] = divide(value, powers[level]);
  if (padded || high != 0) {
    append_digits(out, high, powers, level - 1, padded);
    append_digits(out, low, powers, level - 1, true);
  } else {
    append_digits(out, low, powers, level - 1, false);
  }
}

// The integer type reads a leading zero as an octal prefix, so zeros never reach it.
cpp_int direct_from_digits(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  return cpp_int(std::string(digits.substr(first)));
}

// `digits` holds at most 2 * powers[level].digits digits.
cpp_int from_digits(std::string_view digits, const std::vector<JoiningPower>& powers,
                    std::size_t level) {
  if (digits.size() <= 2 * kDirectDigits) return direct_from_digits(digits);
  while (level > 0 && powers[level].digits >= digits.size()) --level;
  const JoiningPower& power = powers[level];
  const std::size_t split = digits.size() - power.digits;
  cpp_int result = power.value.times(from_digits(digits.substr(0, split), powers, level));
  result += from_digits(digits.substr(split), powers, level);
  return result;
}

}  // namespace

void append_integer_digits(std::string& out, const cpp_int& magnitude) {
  // An upper bound of the digit count: log10(2) < 0.30103.
  const std::size_t digit_bound = bit_length(magnitude) * 30103 / 100000 + 1;
  if (digit_bound <= 2 * kDirectDigits) {
    out.append(magnitude.str());
    return;
  }
  const std::vector<SplittingPower> powers = splitting_powers(digit_bound);
  append_digits(out, magnitude, powers, powers.size() - 1, false);
}

cpp_int integer_from_digits(std::string_view digits) {
  if (digits.size() <= 2 * kDirectDigits) return direct_from_digits(digits);
  const std::vector<JoiningPower> powers = joining_powers(digits.size());
  return from_digits(digits, powers, powers.size() - 1);
}

}  // namespace velmoran
