// The layout of well-known binary geometries that the reader and the weigher of their texts
// share: the sizes of the parts of the 2-D types (GeometryType), and the numbers read in either
// byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/data_type/geometry.h"

namespace velmoran {

inline constexpr std::size_t kWkbCoordSize = 16;
// Byte order, type and the shortest body (an empty list).
inline constexpr std::size_t kWkbMinGeometrySize = 1 + 4 + 4;
inline constexpr std::size_t kWkbCountSize = 4;

// The unsigned number of `width` bytes at `position`, which the caller has checked are there.
inline std::uint64_t wkb_number_at(std::span<const std::uint8_t> bytes, std::size_t position,
                                   std::size_t width, bool little_endian) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t shift = little_endian ? 8 * i : 8 * (width - 1 - i);
    value |= static_cast<std::uint64_t>(bytes[position + i]) << shift;
  }
  return value;
}

}  // namespace velmoran
