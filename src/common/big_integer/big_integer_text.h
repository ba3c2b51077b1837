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
//
// It reserves the digits' room (most_integer_digits), and holds beside them and the magnitude
// at most 13.672 bytes for each byte of the magnitude and 64 KiB, up to the longest magnitude
// whose digits a row holds (891,723,283 bits, 1.42 GiB). The figure peaks where the digit count
// passes 512 * 2^L and a level of powers is added: 13.37 at 870,824 bits, 13.65 at 13.9 M bits
// and 13.6715 at the row's longest, growing by less than 0.002 a doubling; it falls to some 10
// between.
void append_integer_digits(std::string& out, const boost::multiprecision::cpp_int& magnitude);

// The integer that `digits` (one or more of '0' to '9', leading zeros allowed) writes.
//
// Beside the digits and the integer it returns, it holds at most 11.582 bytes for each byte of
// the integer and 64 KiB. The figure peaks just past 2^k bits from k = 19, where the transforms
// of the top products double in length: 11.41 past 2^20 bits, 11.57 past 2^24 and 11.5815 past
// 2^26 (11.5806 past 2^28); it falls to some 7.7 just below each.
boost::multiprecision::cpp_int integer_from_digits(std::string_view digits);

// The digit count of the least magnitude of `bit_length` bits, 2^(bit_length - 1), exact for
// every length (1 for 0 bits, the zero): what a number's digits take at the least, known
// before they are computed.
std::size_t least_integer_digits(std::size_t bit_length);
// The digit count of the greatest, 2^bit_length - 1: what append_integer_digits reserves.
std::size_t most_integer_digits(std::size_t bit_length);

}  // namespace velmoran
