// Products of non-negative integers of thousands of limbs in O(n log n) time: the limbs are
// convolved by number-theoretic transforms modulo three primes below 2^62, whose product bounds
// every coefficient of the convolution, and the coefficients are joined again by the Chinese
// remainder theorem. The integer type's own multiplication (Karatsuba, O(n^1.58)) is used for
// the smaller operands, where it is the faster one.
//
// Room: a product at a transform length of L points (the power of two at or above the limbs
// of the product, L the wrap's limbs for a wrapped one) holds, beside its factors and the
// product, at most five vectors of L words at once (the residues of two primes, one table of
// roots and the two transforms of the third prime), four when one factor's transforms are
// kept; a kept factor holds three such vectors for as long as it lives.
#pragma once

#include <array>
#include <boost/multiprecision/cpp_int.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmoran {

// a * b for a, b >= 0.
boost::multiprecision::cpp_int multiply(const boost::multiprecision::cpp_int& a,
                                        const boost::multiprecision::cpp_int& b);
boost::multiprecision::cpp_int square(const boost::multiprecision::cpp_int& a);

// a * b mod 2^(64 * limbs) - 1 (the residue of the modulus itself being 0), for a and b below
// 2^(64 * limbs) and `limbs` a power of two: the low limbs of a product whose high limbs are
// known, for half the work and room of the whole product.
boost::multiprecision::cpp_int wrapped_multiply(const boost::multiprecision::cpp_int& a,
                                                const boost::multiprecision::cpp_int& b,
                                                std::size_t limbs);
// a - b modulo M = 2^(64 * limbs) - 1 as the residue between -M/2 and M/2, for a and b below
// M: the difference itself when it is known to lie there, such as a remainder known to be
// within a few divisors of zero.
boost::multiprecision::cpp_int centered_difference(const boost::multiprecision::cpp_int& a,
                                                   const boost::multiprecision::cpp_int& b,
                                                   std::size_t limbs);

// A factor transformed once for many products with other factors of at most `other_limbs`
// limbs (64-bit words), such as a power of ten that splits or joins many digit groups. With
// `other_limbs` 0 nothing is kept and each product transforms the factor anew.
class RepeatedFactor {
 public:
  RepeatedFactor(boost::multiprecision::cpp_int factor, std::size_t other_limbs);

  const boost::multiprecision::cpp_int& value() const { return value_; }
  // value() * other for other >= 0, of any size.
  boost::multiprecision::cpp_int times(const boost::multiprecision::cpp_int& other) const;
  // value() * value().
  boost::multiprecision::cpp_int squared() const;

 private:
  boost::multiprecision::cpp_int value_;
  std::size_t length_ = 0;  // of the transforms; 0 when the integer type multiplies
  std::array<std::vector<std::uint64_t>, 3> spectra_;  // one per prime, scaled for products
};

// A factor for products modulo M = 2^(64 * limbs) - 1, with `limbs` the power of two at or
// above the factor's limb count plus 2: the low limbs of products whose high limbs are known,
// such as remainders, for half the work of whole products. Transformed once when
// `keep_transforms`, else at each product.
class WrappedFactor {
 public:
  WrappedFactor(boost::multiprecision::cpp_int factor, bool keep_transforms);

  const boost::multiprecision::cpp_int& value() const { return value_; }
  std::size_t limbs() const { return limbs_; }
  // value() * other mod M, for other >= 0.
  boost::multiprecision::cpp_int times(const boost::multiprecision::cpp_int& other) const;
  // value mod M, for value >= 0.
  boost::multiprecision::cpp_int reduce(boost::multiprecision::cpp_int value) const;

 private:
  boost::multiprecision::cpp_int value_;
  std::size_t limbs_;
  std::array<std::vector<std::uint64_t>, 3> spectra_;  // empty when not kept
};

}  // namespace velmoran
