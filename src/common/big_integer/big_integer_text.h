// Conversions between unbounded non-negative integers and their decimal digits, in time below
// the square of the digit count: both split the number at powers of ten whose exponents double
// (divide and conquer), so that the work goes into a few large multiplications, done by
// number-theoretic transforms (big_integer_multiply), instead of one short division per digit
// group.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace velmoran {

// The decimal digits of `magnitude` (>= 0) without leading zeros; "0" for zero. The same text as
// the integer type's own str(), which takes quadratic time.
void append_integer_digits(std::string& out, const boost::multiprecision::cpp_int& magnitude);

// The integer that `digits` (one or more of '0' to '9', leading zeros allowed) writes.
boost::multiprecision::cpp_int integer_from_digits(std::string_view digits);

// The digit count of the least magnitude of `bit_length` bits, 2^(bit_length - 1), exact for
// every length (1 for 0 bits, the zero): what a number's digits take at the least, known
// before they are computed.
std::size_t least_integer_digits(std::size_t bit_length);
// The digit count of the greatest, 2^bit_length - 1: what append_integer_digits reserves.
std::size_t most_integer_digits(std::size_t bit_length);
// The bit length of the greatest number of `digit_count` digits, 10^digit_count - 1, exact.
std::size_t most_integer_bits(std::size_t digit_count);

// What append_integer_digits holds at the most beside its magnitude and the digits it writes
// (their room being most_integer_digits), for a magnitude of `bit_length` bits: 14 bytes for
// each byte of the magnitude and 64 KiB. Measured for 8 bytes to 16 MiB, it never passed 12.9
// bytes for a byte beyond 4 KiB nor 64 KiB below; the top level's share grows by some 0.06
// bytes for a byte at each doubling, so that it stays below 14 far beyond what a row's digits
// need.
std::size_t integer_digits_work_bytes(std::size_t bit_length);
// What integer_from_digits holds at the most beside its digits and the integer it returns, for
// `digit_count` digits: 12 bytes for each byte of the integer (most_integer_bits) and 64 KiB.
// Measured in the same way, at most 11.0 bytes for a byte.
std::size_t integer_from_digits_work_bytes(std::size_t digit_count);

}  // namespace velmoran
