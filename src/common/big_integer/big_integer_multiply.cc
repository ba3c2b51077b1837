#include "common/big_integer/big_integer_multiply.h"

#include <algorithm>
#include <bit>
#include <span>

namespace velmoran {
namespace {

using boost::multiprecision::cpp_int;
using boost::multiprecision::limb_type;
using std::uint64_t;
__extension__ using uint128 = unsigned __int128;

static_assert(sizeof(limb_type) == sizeof(uint64_t), "the transforms take 64-bit limbs");

// Below this many limbs in the smaller factor, the integer type's Karatsuba multiplication is
// faster than three transforms, or than two when one factor's transform is kept.
constexpr std::size_t kTransformLimbs = 1000;
constexpr std::size_t kRepeatedTransformLimbs = 300;

// Arithmetic modulo an odd prime p < 2^62 with Montgomery's reduction (R = 2^64). The
// transforms keep their values below 2p, reducing lazily, as 4p still fits 64 bits; the roots
// of unity are held multiplied by R, so that one reduced product by them is the plain product.
struct PrimeField {
  uint64_t p;
  uint64_t generator;    // of the multiplicative group
  uint64_t inverse = 0;  // p^-1 mod 2^64
  uint64_t r_mod_p = 0;
  uint64_t r_squared_mod_p = 0;

  constexpr PrimeField(uint64_t prime, uint64_t group_generator)
      : p(prime), generator(group_generator) {
    inverse = prime;  // right in its 3 low bits, and each step doubles them
    for (int step = 0; step < 5; ++step) inverse *= 2 - prime * inverse;
    r_mod_p = static_cast<uint64_t>((uint128{1} << 64) % prime);
    r_squared_mod_p = static_cast<uint64_t>(uint128{r_mod_p} * r_mod_p % prime);
  }

  // a * b / R mod p, below 2p, for a < 2^64 and b < p: a * b - m * p for the m that clears the
  // low limb, whose high limb is above -p and below p.
  uint64_t product(uint64_t a, uint64_t b) const {
    const uint128 full = uint128{a} * b;
    const uint64_t m = static_cast<uint64_t>(full) * inverse;
    const auto cleared = static_cast<uint64_t>((uint128{m} * p) >> 64);
    return static_cast<uint64_t>(full >> 64) + p - cleared;
  }
  // Below p.
  uint64_t reduce(uint64_t a, uint64_t b) const { return below_p(product(a, b)); }
  uint64_t below_p(uint64_t a) const { return a >= p ? a - p : a; }
  uint64_t below_2p(uint64_t a) const { return a >= 2 * p ? a - 2 * p : a; }
  uint64_t subtract(uint64_t a, uint64_t b) const { return a >= b ? a - b : a + p - b; }
  // a * R mod p, for a < 2^64.
  uint64_t to_montgomery(uint64_t a) const { return reduce(a, r_squared_mod_p); }
  // base^exponent * R mod p, for base already multiplied by R.
  uint64_t power(uint64_t base, uint64_t exponent) const {
    uint64_t result = r_mod_p;
    for (; exponent != 0; exponent >>= 1) {
      if ((exponent & 1) != 0) result = reduce(result, base);
      base = reduce(base, base);
    }
    return result;
  }
};

// p = c * 2^40 + 1, so that transforms of up to 2^40 points exist; p0 > p1 > p2 > 2^61.
constexpr std::array<PrimeField, 3> kFields = {PrimeField(0x3fffc00000000001, 11),
                                               PrimeField(0x3fffbe0000000001, 3),
                                               PrimeField(0x3fff840000000001, 19)};
constexpr std::size_t kPrimes = kFields.size();

using Spectrum = std::vector<uint64_t>;
using Residues = std::array<Spectrum, kPrimes>;

// roots[h + j] = w^j times R, for w a primitive 2h-th root of unity and j < h, for every power
// of two h below `length`: the twiddle factors of every stage of every shorter transform too.
// Made anew for each prime of each product: it costs one product modulo p for each point, far
// less than a transform, and kept for all three primes it would cost as much room as the
// residues of a product.
std::vector<uint64_t> roots_of_unity(std::size_t length, const PrimeField& field) {
  std::vector<uint64_t> table(std::max<std::size_t>(length, 2));
  for (std::size_t half = 1; half < table.size(); half *= 2) {
    const uint64_t root =
        field.power(field.to_montgomery(field.generator), (field.p - 1) / (2 * half));
    uint64_t twiddle = field.r_mod_p;
    for (std::size_t j = 0; j < half; ++j) {
      table[half + j] = twiddle;
      twiddle = field.reduce(twiddle, root);
    }
  }
  return table;
}

// One butterfly of the forward transform: (u, v) -> (u + v, (u - v) w).
inline void forward_butterfly(uint64_t& low, uint64_t& high, uint64_t twiddle,
                              const PrimeField& field) {
  const uint64_t u = low;
  const uint64_t v = high;
  low = field.below_2p(u + v);
  high = field.product(u + 2 * field.p - v, twiddle);
}

// One butterfly of the inverse transform, by w^-j = -w^(h-j) for a 2h-th root w:
// (u, v) -> (u + v w^-j, u - v w^-j), for j > 0.
inline void inverse_butterfly(uint64_t& low, uint64_t& high, uint64_t negated_twiddle,
                              const PrimeField& field) {
  const uint64_t u = low;
  const uint64_t v = field.product(high, negated_twiddle);
  low = field.below_2p(u + 2 * field.p - v);
  high = field.below_2p(u + v);
}

inline void plain_butterfly(uint64_t& low, uint64_t& high, const PrimeField& field) {
  const uint64_t u = low;
  const uint64_t v = high;
  low = field.below_2p(u + v);
  high = field.below_2p(u + 2 * field.p - v);
}

// Decimation in frequency: natural order in, bit-reversed order out; values below 2p. Two
// stages at a time, so that the values pass through the cache half as often.
void forward_transform(std::span<uint64_t> values, const std::vector<uint64_t>& roots,
                       const PrimeField& field) {
  const std::size_t length = values.size();
  uint64_t* x = values.data();
  std::size_t half = length / 2;
  if (std::countr_zero(length) % 2 == 1) {
    for (std::size_t j = 0; j < half; ++j) {
      forward_butterfly(x[j], x[j + half], roots[half + j], field);
    }
    half /= 2;
  }
  for (; half >= 2; half /= 4) {
    const std::size_t quarter = half / 2;
    const uint64_t* outer = roots.data() + half;
    const uint64_t* inner = roots.data() + quarter;
    for (std::size_t start = 0; start < length; start += 2 * half) {
      uint64_t* y = x + start;
      for (std::size_t j = 0; j < quarter; ++j) {
        forward_butterfly(y[j], y[j + half], outer[j], field);
        forward_butterfly(y[j + quarter], y[j + half + quarter], outer[j + quarter], field);
        forward_butterfly(y[j], y[j + quarter], inner[j], field);
        forward_butterfly(y[j + half], y[j + half + quarter], inner[j], field);
      }
    }
  }
}

// Decimation in time by the inverse roots, without the division by the length: bit-reversed
// order in, natural order out; values below 2p. Two stages at a time.
void inverse_transform(std::span<uint64_t> values, const std::vector<uint64_t>& roots,
                       const PrimeField& field) {
  const std::size_t length = values.size();
  uint64_t* x = values.data();
  std::size_t half = 1;
  for (; 4 * half <= length; half *= 4) {
    // Stages of halves `half` and 2 * half, in blocks of 4 * half.
    const std::size_t outer_half = 2 * half;
    const uint64_t* inner = roots.data() + half;
    const uint64_t* outer = roots.data() + outer_half;
    for (std::size_t start = 0; start < length; start += 4 * half) {
      uint64_t* y = x + start;
      plain_butterfly(y[0], y[half], field);
      plain_butterfly(y[outer_half], y[outer_half + half], field);
      for (std::size_t j = 1; j < half; ++j) {
        inverse_butterfly(y[j], y[j + half], inner[half - j], field);
        inverse_butterfly(y[outer_half + j], y[outer_half + j + half], inner[half - j], field);
      }
      plain_butterfly(y[0], y[outer_half], field);
      for (std::size_t j = 1; j < outer_half; ++j) {
        inverse_butterfly(y[j], y[j + outer_half], outer[outer_half - j], field);
      }
    }
  }
  if (half < length) {
    plain_butterfly(x[0], x[half], field);
    for (std::size_t j = 1; j < half; ++j) {
      inverse_butterfly(x[j], x[j + half], roots[2 * half - j], field);
    }
  }
}

std::span<const limb_type> limbs_of(const cpp_int& value) {
  return {value.backend().limbs(), value.backend().size()};
}

// The limbs modulo one prime, transformed at `length` points.
Spectrum transformed(std::span<const limb_type> limbs, std::size_t length, const PrimeField& field,
                     const std::vector<uint64_t>& roots) {
  Spectrum spectrum(length, 0);
  for (std::size_t i = 0; i < limbs.size(); ++i) {
    spectrum[i] = field.reduce(limbs[i], field.r_mod_p);
  }
  forward_transform(spectrum, roots, field);
  return spectrum;
}

// The factor by which a spectrum is multiplied so that the pointwise product by another,
// reduced, is the transform of the product, divided by the length for the inverse transform:
// length^-1 * R^2, as multiplying by R^2 and reducing twice leaves one factor R.
uint64_t product_scale(std::size_t length, const PrimeField& field) {
  const uint64_t length_inverse = field.p - (field.p - 1) / length;  // p = 1 mod length
  return field.to_montgomery(field.to_montgomery(length_inverse));
}

void scale(Spectrum& spectrum, std::size_t length, const PrimeField& field) {
  const uint64_t factor = product_scale(length, field);
  for (uint64_t& value : spectrum) value = field.reduce(value, factor);
}

// The convolution coefficient whose residues are r[0..2], below p0 * p1 * p2 < 2^186, as its
// low limb and the rest (Garner's mixed radix form x = r0 + p0 * (t1 + p1 * t2)).
struct Coefficient {
  uint64_t low;
  uint128 high;
};

struct ResidueJoiner {
  // p0^-1 mod p1, p0^-1 mod p2 and p1^-1 mod p2, each times R.
  uint64_t inverse_p0_mod_p1;
  uint64_t inverse_p0_mod_p2;
  uint64_t inverse_p1_mod_p2;
  uint128 p0_p1;

  ResidueJoiner() {
    const PrimeField& f1 = kFields[1];
    const PrimeField& f2 = kFields[2];
    inverse_p0_mod_p1 = f1.to_montgomery(modular_inverse(kFields[0].p % f1.p, f1));
    inverse_p0_mod_p2 = f2.to_montgomery(modular_inverse(kFields[0].p % f2.p, f2));
    inverse_p1_mod_p2 = f2.to_montgomery(modular_inverse(f1.p % f2.p, f2));
    p0_p1 = uint128{kFields[0].p} * kFields[1].p;
  }

  static uint64_t modular_inverse(uint64_t value, const PrimeField& field) {
    // value^(p - 2), by the powers of R-scaled values, then R removed.
    const uint64_t scaled = field.power(field.to_montgomery(value), field.p - 2);
    return field.reduce(scaled, 1);
  }

  Coefficient join(uint64_t r0, uint64_t r1, uint64_t r2) const {
    const PrimeField& f1 = kFields[1];
    const PrimeField& f2 = kFields[2];
    const uint64_t r0_mod_p1 = r0 >= f1.p ? r0 - f1.p : r0;  // r0 < p0 < 2 p1
    const uint64_t t1 = f1.reduce(f1.subtract(r1, r0_mod_p1), inverse_p0_mod_p1);
    const uint64_t r0_mod_p2 = r0 >= f2.p ? r0 - f2.p : r0;
    const uint64_t t1_mod_p2 = t1 >= f2.p ? t1 - f2.p : t1;
    const uint64_t u = f2.reduce(f2.subtract(r2, r0_mod_p2), inverse_p0_mod_p2);
    const uint64_t t2 = f2.reduce(f2.subtract(u, t1_mod_p2), inverse_p1_mod_p2);
    // x = r0 + p0 * t1 + p0 * p1 * t2
    const uint128 first = uint128{kFields[0].p} * t1 + r0;
    const uint128 product_low = uint128{static_cast<uint64_t>(p0_p1)} * t2;
    const uint128 product_high = uint128{static_cast<uint64_t>(p0_p1 >> 64)} * t2;
    const uint128 low_sum = first + static_cast<uint64_t>(product_low);
    return {static_cast<uint64_t>(low_sum), (low_sum >> 64) + (product_low >> 64) + product_high};
  }
};

// Joins the inverse-transformed residues into the limbs of the product, carrying upwards;
// returns the carry out of the last limb.
uint128 join_coefficients(const std::array<Spectrum, kPrimes>& residues, std::span<limb_type> out) {
  const ResidueJoiner joiner;
  uint128 carry = 0;
  const std::size_t coefficients = std::min(out.size(), residues[0].size());
  for (std::size_t i = 0; i < coefficients; ++i) {
    const Coefficient x =
        joiner.join(kFields[0].below_p(residues[0][i]), kFields[1].below_p(residues[1][i]),
                    kFields[2].below_p(residues[2][i]));
    const uint128 low = carry + x.low;
    out[i] = static_cast<limb_type>(low);
    carry = (low >> 64) + x.high;
  }
  for (std::size_t i = coefficients; i < out.size(); ++i) {
    out[i] = static_cast<limb_type>(carry);
    carry >>= 64;
  }
  return carry;
}

std::size_t limb_count(const cpp_int& value) { return value.backend().size(); }

// Enough points for every coefficient of the product, so that none wraps around.
std::size_t transform_length(std::size_t a_limbs, std::size_t b_limbs) {
  return std::bit_ceil(a_limbs + b_limbs - 1);
}

cpp_int with_limbs(std::size_t count) {
  cpp_int value;
  value.backend().resize(static_cast<unsigned>(count), static_cast<unsigned>(count));
  return value;
}

std::span<limb_type> writable_limbs(cpp_int& value) {
  return {value.backend().limbs(), value.backend().size()};
}

// The residues of a convolution at `length` points, one prime after the other:
// `pointwise_product(field, roots)` gives the product of the two factors' transforms there,
// scaled for the inverse transform. Beside the residues found so far, only one table of roots
// and the transforms of the prime in hand are held: at most five vectors of `length` words.
template <typename PointwiseProduct>
Residues convolution(std::size_t length, PointwiseProduct pointwise_product) {
  Residues residues;
  for (std::size_t prime = 0; prime < kPrimes; ++prime) {
    const PrimeField& field = kFields[prime];
    const std::vector<uint64_t> roots = roots_of_unity(length, field);
    residues[prime] = pointwise_product(prime, roots);
    inverse_transform(residues[prime], roots, field);
  }
  return residues;
}

// The product whose residues a convolution found.
cpp_int product_from(const Residues& residues, std::size_t product_limbs) {
  cpp_int product = with_limbs(product_limbs);
  join_coefficients(residues, writable_limbs(product));
  product.backend().normalize();
  return product;
}

// The same for a cyclic convolution, whose coefficients wrap around at the transform length:
// the product modulo 2^(64 * length) - 1, as 2^(64 * length) = 1 there.
cpp_int wrapped_product_from(const Residues& residues) {
  cpp_int product = with_limbs(residues[0].size());
  const std::span<limb_type> limbs = writable_limbs(product);
  for (uint128 carry = join_coefficients(residues, limbs); carry != 0;) {
    for (std::size_t i = 0; i < limbs.size() && carry != 0; ++i) {
      carry += limbs[i];
      limbs[i] = static_cast<limb_type>(carry);
      carry >>= 64;
    }
  }
  product.backend().normalize();
  return product;
}

// The transform of `factor` for one prime, scaled for products with others.
Spectrum scaled_spectrum(const cpp_int& factor, std::size_t length, std::size_t prime,
                         const std::vector<uint64_t>& roots) {
  Spectrum spectrum = transformed(limbs_of(factor), length, kFields[prime], roots);
  scale(spectrum, length, kFields[prime]);
  return spectrum;
}

// The residues of a * b at `length` points; b's transforms are made and dropped prime by
// prime.
Residues residues_of_product(const cpp_int& a, const cpp_int& b, std::size_t length) {
  return convolution(length, [&](std::size_t prime, const std::vector<uint64_t>& roots) {
    const PrimeField& field = kFields[prime];
    Spectrum product = transformed(limbs_of(a), length, field, roots);
    const Spectrum factor = scaled_spectrum(b, length, prime, roots);
    for (std::size_t i = 0; i < length; ++i) product[i] = field.product(product[i], factor[i]);
    return product;
  });
}

// The same with b's scaled transforms kept.
Residues residues_times(const cpp_int& other, const std::array<Spectrum, kPrimes>& factor,
                        std::size_t length) {
  return convolution(length, [&](std::size_t prime, const std::vector<uint64_t>& roots) {
    const PrimeField& field = kFields[prime];
    Spectrum product = transformed(limbs_of(other), length, field, roots);
    for (std::size_t i = 0; i < length; ++i) {
      product[i] = field.product(product[i], factor[prime][i]);
    }
    return product;
  });
}

std::array<Spectrum, kPrimes> scaled_spectra(const cpp_int& factor, std::size_t length) {
  std::array<Spectrum, kPrimes> spectra;
  for (std::size_t prime = 0; prime < kPrimes; ++prime) {
    spectra[prime] = scaled_spectrum(factor, length, prime, roots_of_unity(length, kFields[prime]));
  }
  return spectra;
}

// value mod 2^(64 * limbs) - 1, by adding its pieces of `limbs` limbs, which 2^(64 * limbs) = 1
// there leaves as they are; the residue of the modulus itself is 0.
cpp_int modulo_wrap(cpp_int value, std::size_t limbs) {
  const std::size_t wrap_bits = 64 * limbs;
  while (limb_count(value) > limbs) {
    cpp_int low = with_limbs(limbs);
    std::copy_n(limbs_of(value).begin(), limbs, writable_limbs(low).begin());
    low.backend().normalize();
    value >>= wrap_bits;
    value += low;
  }
  const std::span<const limb_type> left = limbs_of(value);
  const bool is_modulus =
      left.size() == limbs &&
      std::all_of(left.begin(), left.end(), [](limb_type limb) { return limb == ~limb_type{0}; });
  return is_modulus ? cpp_int(0) : value;
}

}  // namespace

cpp_int multiply(const cpp_int& a, const cpp_int& b) {
  if (std::min(limb_count(a), limb_count(b)) < kTransformLimbs) return a * b;
  const std::size_t length = transform_length(limb_count(a), limb_count(b));
  return product_from(residues_of_product(a, b, length), limb_count(a) + limb_count(b));
}

cpp_int square(const cpp_int& a) {
  if (limb_count(a) < kTransformLimbs) return a * a;
  const std::size_t length = transform_length(limb_count(a), limb_count(a));
  const Residues residues =
      convolution(length, [&](std::size_t prime, const std::vector<uint64_t>& roots) {
        const PrimeField& field = kFields[prime];
        Spectrum spectrum = transformed(limbs_of(a), length, field, roots);
        const uint64_t scale_factor = product_scale(length, field);
        for (uint64_t& value : spectrum) {
          value = field.below_p(value);
          value = field.product(field.product(value, value), scale_factor);
        }
        return spectrum;
      });
  return product_from(residues, 2 * limb_count(a));
}

cpp_int wrapped_multiply(const cpp_int& a, const cpp_int& b, std::size_t limbs) {
  if (std::min(limb_count(a), limb_count(b)) < kTransformLimbs) {
    return modulo_wrap(a * b, limbs);
  }
  return modulo_wrap(wrapped_product_from(residues_of_product(a, b, limbs)), limbs);
}

cpp_int centered_difference(const cpp_int& a, const cpp_int& b, std::size_t limbs) {
  const std::size_t wrap_bits = 64 * limbs;
  cpp_int difference = a - b;
  const auto in_upper_half = [wrap_bits](const cpp_int& value) {
    return value > 0 && static_cast<std::size_t>(msb(value)) + 1 >= wrap_bits;
  };
  // difference - M or difference + M, for M = 2^wrap_bits - 1.
  if (in_upper_half(difference)) {
    difference -= cpp_int(1) << wrap_bits;
    difference += 1;
  } else if (in_upper_half(-difference)) {
    difference += cpp_int(1) << wrap_bits;
    difference -= 1;
  }
  return difference;
}

RepeatedFactor::RepeatedFactor(cpp_int factor, std::size_t other_limbs)
    : value_(std::move(factor)) {
  if (std::min(limb_count(value_), other_limbs) < kRepeatedTransformLimbs) return;
  length_ = transform_length(limb_count(value_), other_limbs);
  spectra_ = scaled_spectra(value_, length_);
}

cpp_int RepeatedFactor::times(const cpp_int& other) const {
  if (length_ == 0 || limb_count(other) < kRepeatedTransformLimbs ||
      transform_length(limb_count(value_), limb_count(other)) > length_) {
    return multiply(value_, other);
  }
  return product_from(residues_times(other, spectra_, length_),
                      limb_count(value_) + limb_count(other));
}

cpp_int RepeatedFactor::squared() const {
  if (length_ == 0 || transform_length(limb_count(value_), limb_count(value_)) > length_) {
    return square(value_);
  }
  // The spectra hold s / length * R: their reduced squares times the length are s^2 / length.
  const Residues residues =
      convolution(length_, [&](std::size_t prime, const std::vector<uint64_t>&) {
        const PrimeField& field = kFields[prime];
        Spectrum product = spectra_[prime];
        for (uint64_t& value : product) value = field.product(field.product(value, value), length_);
        return product;
      });
  return product_from(residues, 2 * limb_count(value_));
}

WrappedFactor::WrappedFactor(cpp_int factor, bool keep_transforms)
    : value_(std::move(factor)), limbs_(std::bit_ceil(limb_count(value_) + 2)) {
  if (!keep_transforms || limb_count(value_) < kRepeatedTransformLimbs) return;
  spectra_ = scaled_spectra(value_, limbs_);
}

cpp_int WrappedFactor::times(const cpp_int& other) const {
  if (spectra_[0].empty() || limb_count(other) > limbs_) {
    return wrapped_multiply(value_, modulo_wrap(other, limbs_), limbs_);
  }
  return modulo_wrap(wrapped_product_from(residues_times(other, spectra_, limbs_)), limbs_);
}

cpp_int WrappedFactor::reduce(cpp_int value) const { return modulo_wrap(std::move(value), limbs_); }

}  // namespace velmoran
