// Reader of well-known binary geometries: both byte orders, the 2-D types 1 to 7 (point,
// line string, polygon, and their multi forms and the collection). Counts are checked against
// the bytes left before anything is reserved, and collections nest to a bounded depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/data_type/geometry.h"
#include "common/error/error_code.h"

namespace velmoran {

// Collections inside collections deeper than this fail.
inline constexpr std::size_t kWkbNestingLimit = 64;

// Reads one geometry that fills `bytes` exactly. Failures are `InvalidGeometry` with a message
// naming what was expected where.
Result<Geometry> read_wkb(std::span<const std::uint8_t> bytes);

}  // namespace velmoran
