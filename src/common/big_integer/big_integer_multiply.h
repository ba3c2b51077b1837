// Products of non-negative integers of thousands of limbs in O(n log n) time: the limbs are
// convolved by number-theoretic transforms modulo three primes below 2^62, whose product bounds
// every coefficient of the convolution, and the coefficients are joined again by the Chinese
// remainder theorem. The integer type's own multiplication (Karatsuba, O(n^1.58)) is used for
// the smaller operands, where it is the faster one.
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

// A factor transformed once for many products with other factors of at most `other_limbs`
// limbs (64-bit words), such as a power of ten that splits or joins many digit groups.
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
  std::array<std::vector<std::uint64_t>, 3> roots_;    // of unity, one table per prime
  std::array<std::vector<std::uint64_t>, 3> spectra_;  // one per prime, scaled for products
};

// A factor transformed once for products modulo M = 2^(64 * limbs) - 1, with `limbs` the power
// of two at or above the factor's limb count plus 2: the low limbs of products whose high limbs
// are known, such as remainders, for half the work of whole products.
class WrappedFactor {
 public:
  explicit WrappedFactor(boost::multiprecision::cpp_int factor);

  const boost::multiprecision::cpp_int& value() const { return value_; }
  const boost::multiprecision::cpp_int& modulus() const { return modulus_; }
  // value() * other mod M, for other >= 0.
  boost::multiprecision::cpp_int times(const boost::multiprecision::cpp_int& other) const;
  // value mod M, for value >= 0.
  boost::multiprecision::cpp_int reduce(boost::multiprecision::cpp_int value) const;

 private:
  boost::multiprecision::cpp_int value_;
  std::size_t limbs_;
  boost::multiprecision::cpp_int modulus_;
  std::array<std::vector<std::uint64_t>, 3> roots_;  // empty when the integer type multiplies
  std::array<std::vector<std::uint64_t>, 3> spectra_;
};

}  // namespace velmoran
