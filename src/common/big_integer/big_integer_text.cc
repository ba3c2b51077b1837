#include "common/big_integer/big_integer_text.h"

#include <array>
#include <bit>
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

std::size_t limb_bound(std::size_t bits) { return bits / 64 + 1; }

// The limbs of the wrap in which a number of `bits` bits, and its negative, are told from their
// residue: the power of two above it with room for a sign and a few units more.
std::size_t wrap_limbs(std::size_t bits) { return std::bit_ceil(limb_bound(bits + 8) + 1); }

// The bits beyond half that each step of the reciprocal keeps, so that the error of the half
// shrinks to a fraction of a unit in the step however large it is: with half = bits / 2 + 1
// the error could grow by a few units at each step.
constexpr std::size_t kReciprocalGuardBits = 8;

// floor(2^(2 * bits) / divisor), give or take two units, for a divisor of exactly `bits` bits:
// by Newton's iteration from the reciprocal y of its upper half, x = x0 + x0 e / 2^(2 * bits)
// for x0 = y 2^dropped and e = 2^(2 * bits) - divisor x0. The error e is small beside the
// product it comes from, so its residue modulo a wrap of its size tells it, and only its upper
// bits move x: the step costs one wrapped product of the divisor's size and one product of
// halves, instead of whole products of twice the divisor's size.
cpp_int reciprocal(const cpp_int& divisor, std::size_t bits) {
  if (bits <= kDirectReciprocalBits) return (cpp_int(1) << (2 * bits)) / divisor;
  const std::size_t half = bits / 2 + kReciprocalGuardBits;
  const std::size_t dropped = bits - half;
  const cpp_int y = reciprocal(divisor >> dropped, half);  // below 2^(half + 2)
  // e / 2^dropped = 2^(bits + half) - divisor y, below 5 * 2^bits in magnitude: the lower part
  // of the divisor moves it by less than 2 * 2^bits and the error of y by less than 3 * 2^bits.
  const std::size_t limbs = wrap_limbs(bits + 3);
  const cpp_int power = cpp_int(1) << ((bits + half) % (64 * limbs));
  const cpp_int error = centered_difference(power, wrapped_multiply(divisor, y, limbs), limbs);
  // y * (error mod 2^cut) / 2^(2 * half) is below 1/4: only error's upper bits count.
  const std::size_t cut = half - 4;
  const cpp_int correction = multiply(y, abs(error) >> cut) >> (2 * half - cut);
  cpp_int result = y << dropped;
  if (error < 0) {
    result -= correction;
  } else {
    result += correction;
  }
  return result;
}

// 10^(kDirectDigits * 2^level) for level 0 up to `top`, each squared from the one before by
// `square_of`, made by `make(power, digit_count, level)`.
template <typename Power, typename Square>
std::vector<Power> ten_powers(std::size_t top, Square square_of) {
  std::vector<Power> powers;
  powers.emplace_back(boost::multiprecision::pow(cpp_int(10), static_cast<unsigned>(kDirectDigits)),
                      kDirectDigits, top);
  while (powers.size() <= top) {
    powers.emplace_back(square_of(powers.back()), 2 * powers.back().digits, top - powers.size());
  }
  return powers;
}

// The level of the power of ten that splits or joins `digit_count` digits at the top: the
// first of kDirectDigits * 2^level digits whose square has at least as many.
std::size_t top_level(std::size_t digit_count) {
  std::size_t level = 0;
  while (2 * (kDirectDigits << level) < digit_count) ++level;
  return level;
}

// The powers of ten this many levels below the top keep their transforms: each is used by
// twice as many products as the one above it, and together they hold less than a sixteenth
// of the room the top ones would. Above them, each product transforms its powers anew, so
// that the conversion holds no more than a few times its own size.
constexpr std::size_t kLevelsWithoutKeptTransforms = 4;

bool keeps_transforms(std::size_t levels_below_top) {
  return levels_below_top >= kLevelsWithoutKeptTransforms;
}

// `power`, ready to multiply numbers below itself, its transforms kept or not.
RepeatedFactor multiplier_of_smaller(cpp_int power, bool keep_transforms) {
  const std::size_t limbs = keep_transforms ? limb_bound(bit_length(power)) : 0;
  return RepeatedFactor(std::move(power), limbs);
}

// A copy of `value` in a buffer of its own size: the sums and shifts that make a reciprocal
// leave it in one twice as large, which the powers would keep at every level.
cpp_int tight(const cpp_int& value) { return cpp_int(value); }

// A power of ten that joins digit groups: it multiplies numbers below itself.
struct JoiningPower {
  JoiningPower(cpp_int power, std::size_t digit_count, std::size_t levels_below_top)
      : digits(digit_count),
        value(multiplier_of_smaller(std::move(power), keeps_transforms(levels_below_top))) {}

  std::size_t digits;
  RepeatedFactor value;
};

// A power of ten that splits numbers below its square: its reciprocal multiplies them for the
// quotient, and it multiplies the quotient for the remainder, of which only the low limbs
// are unknown.
struct SplittingPower {
  SplittingPower(cpp_int power, std::size_t digit_count, std::size_t levels_below_top)
      : bits(bit_length(power)),
        digits(digit_count),
        keeps(keeps_transforms(levels_below_top)),
        inverse(tight(reciprocal(power, bits)), keeps ? limb_bound(bits) + 1 : 0),
        value(std::move(power), keeps) {}

  std::size_t bits;  // value < 2^bits
  std::size_t digits;
  bool keeps;
  RepeatedFactor inverse;  // about 2^(2 * bits) / value
  WrappedFactor value;
};

std::vector<JoiningPower> joining_powers(std::size_t digit_count) {
  return ten_powers<JoiningPower>(top_level(digit_count),
                                  [](const JoiningPower& power) { return power.value.squared(); });
}

std::vector<SplittingPower> splitting_powers(std::size_t digit_count) {
  return ten_powers<SplittingPower>(top_level(digit_count), [](const SplittingPower& power) {
    return square(power.value.value());
  });
}

// floor(inverse * high / 2^shift) for the quotient of `high` bits: the bits of the inverse
// below those the quotient needs move it by less than 1/32, and are left out where the
// transforms are not kept, so that a short quotient costs a product of its own size.
cpp_int quotient_estimate(const SplittingPower& power, const cpp_int& high, std::size_t shift) {
  const std::size_t quotient_bits = bit_length(high);
  if (power.keeps || quotient_bits + 3 >= power.bits) return power.inverse.times(high) >> shift;
  const std::size_t cut = power.bits - quotient_bits - 3;
  return multiply(power.inverse.value() >> cut, high) >> (shift - cut);
}

// (quotient, remainder) of `value` by `power`, for a value below 2^(2 * power.bits).
std::pair<cpp_int, cpp_int> divide(const cpp_int& value, const SplittingPower& power) {
  // The low bits of the value move the estimate by less than one unit: dropping them halves
  // the multiplication.
  const std::size_t dropped = power.bits - 2;
  cpp_int quotient = quotient_estimate(power, value >> dropped, 2 * power.bits - dropped);
  // The estimate is off by a few units at most, so the remainder lies within a few divisors
  // of zero, far inside half the modulus of the wrapped product: its residue tells it.
  const WrappedFactor& divisor = power.value;
  cpp_int remainder =
      centered_difference(divisor.reduce(value), divisor.times(quotient), divisor.limbs());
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

void append_digits(std::string& out, const cpp_int& value,
                   const std::vector<SplittingPower>& powers, std::size_t level, bool padded);

// Appends high * 10^(2 * powers[level].digits) + low, high padded only when `padded`.
void append_halves(std::string& out, const cpp_int& high, const cpp_int& low,
                   const std::vector<SplittingPower>& powers, std::size_t level, bool padded) {
  if (padded || high != 0) {
    append_digits(out, high, powers, level, padded);
    append_digits(out, low, powers, level, true);
  } else {
    append_digits(out, low, powers, level, false);
  }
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
  append_halves(out, high, low, powers, level - 1, padded);
}

// The top power splits the number once: it is dropped before the halves are written, which
// need only the powers below it.
void append_all_digits(std::string& out, const cpp_int& magnitude,
                       std::vector<SplittingPower> powers) {
  const auto [high, low] = divide(magnitude, powers.back());
  powers.pop_back();
  append_halves(out, high, low, powers, powers.size() - 1, false);
}

__extension__ using uint128 = unsigned __int128;

// floor(k * f) for a fraction f given by its 192 bits, most significant first, for any k of
// 64 bits: the product falls short of k * f by less than 2^-128.
std::size_t floor_times_fraction(std::size_t k, const std::array<std::uint64_t, 3>& fraction) {
  const uint128 low = uint128{k} * fraction[2];
  const uint128 middle = uint128{k} * fraction[1] + (low >> 64);
  const uint128 high = uint128{k} * fraction[0] + (middle >> 64);
  return static_cast<std::size_t>(high >> 64);
}

// log10(2). No k of 64 bits brings k * log10(2) nearer than 1.6e-20 to an integer (by its
// continued fraction), far above the error of 2^-128, so the floor below is exact.
constexpr std::array<std::uint64_t, 3> kLog10Of2 = {0x4d104d427de7fbcc, 0x47c4acd605be48bc,
                                                    0x13569862a1e8f9a4};

std::size_t floor_times_log10_of_2(std::size_t k) { return floor_times_fraction(k, kLog10Of2); }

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
  const std::size_t digit_bound = most_integer_digits(bit_length(magnitude));
  if (digit_bound <= 2 * kDirectDigits) {
    out.append(magnitude.str());
    return;
  }
  out.reserve(out.size() + digit_bound);
  append_all_digits(out, magnitude, splitting_powers(digit_bound));
}

cpp_int integer_from_digits(std::string_view digits) {
  if (digits.size() <= 2 * kDirectDigits) return direct_from_digits(digits);
  const std::vector<JoiningPower> powers = joining_powers(digits.size());
  return from_digits(digits, powers, powers.size() - 1);
}

std::size_t least_integer_digits(std::size_t bit_length) {
  return bit_length == 0 ? 1 : floor_times_log10_of_2(bit_length - 1) + 1;
}

std::size_t most_integer_digits(std::size_t bit_length) {
  // 2^bits is never a power of ten, so 2^bits - 1 has as many digits as 2^bits.
  return bit_length == 0 ? 1 : floor_times_log10_of_2(bit_length) + 1;
}

}  // namespace velmoran
