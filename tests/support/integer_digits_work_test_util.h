// The most that the digit conversions of big_integer_text hold beside their number and its
// digits, as the tests hold them: a little above the figures the conversions tend to at their
// peaks (13.672 and 11.582 bytes for each byte of the number, big_integer_text.h), and a floor
// for the short numbers, which the integer type converts itself.
#pragma once

#include <cstddef>

namespace velmoran::testing {

inline constexpr std::size_t kIntegerDigitsWorkFloorBytes = std::size_t{64} << 10;

// What append_integer_digits holds for a magnitude of `bit_length` bits: 14 bytes a byte.
inline constexpr std::size_t integer_digits_work_bound(std::size_t bit_length) {
  return 14 * (bit_length / 8 + 1) + kIntegerDigitsWorkFloorBytes;
}

// What integer_from_digits holds for an integer of `bit_length` bits: 12 bytes a byte.
inline constexpr std::size_t integer_from_digits_work_bound(std::size_t bit_length) {
  return 12 * (bit_length / 8 + 1) + kIntegerDigitsWorkFloorBytes;
}

}  // namespace velmoran::testing
