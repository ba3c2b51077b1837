// Scalars of Arrow files and buffers read in place: the format stores them little-endian, and
// this reader takes them as they lie, with memcpy so that no read is misaligned. It runs on
// little-endian machines only.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace velmoran {

static_assert(std::endian::native == std::endian::little,
              "Arrow scalars are little-endian and are read as they lie");

template <typename T>
T load_little_endian(const std::uint8_t* at) {
  T value;
  std::memcpy(static_cast<void*>(&value), at, sizeof value);
  return value;
}

}  // namespace velmoran
