// Large random integers for the arithmetic tests, built limb by limb.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace velmoran::testing {

// `count` random 64-bit limbs, the first drawn the most significant. Imported at once: shifting
// each limb in copies the whole value every time, which made the tests of a few thousand limbs
// spend most of their time building their inputs.
inline boost::multiprecision::cpp_int random_limbs(std::size_t count, std::mt19937_64& random) {
  std::vector<std::uint64_t> limbs(count);
  for (std::uint64_t& limb : limbs) limb = random();
  boost::multiprecision::cpp_int value;
  import_bits(value, limbs.begin(), limbs.end(), 64);
  return value;
}

}  // namespace velmoran::testing
