// Narrowing a double to a float as the readers of every format do it.
#pragma once

#include <cmath>
#include <limits>

namespace velmoran {

// Rounds to the nearest float without the undefined conversion of an out-of-range double:
// beyond the largest float by half a unit or more the result is an infinity of the sign.
inline float round_to_float(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  constexpr double kOverflow = kMax + 0x1p103;  // half a unit in the last place of kMax
  if (std::isfinite(value) && std::fabs(value) > kMax) {
    const float limit = std::fabs(value) >= kOverflow ? std::numeric_limits<float>::infinity()
                                                      : std::numeric_limits<float>::max();
    return std::signbit(value) ? -limit : limit;
  }
  return static_cast<float>(value);
}

}  // namespace velmoran
