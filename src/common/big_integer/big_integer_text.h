// Conversions between unbounded non-negative integers and their decimal digits, in time below
// the square of the digit count: both split the number at powers of ten whose exponents double
// (divide and conquer), so that the work goes into a few large multiplications, done by
// number-theoretic transforms (big_integer_multiply), instead of one short division per digit
// group.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <string>
#include <string_view>

namespace velmoran {

// The decimal digits of `magnitude` (>= 0) without leading zeros; "0" for zero. The same text as
// the integer type's own str(), which takes quadratic time.
void append_integer_digits(std::string& out, const boost::multiprecision::cpp_int& magnitude);

// The integer that `digits` (one or more of '0' to '9', leading zeros allowed) writes.
boost::multiprecision::cpp_int integer_from_digits(std::string_view digits);

}  // namespace velmoran
