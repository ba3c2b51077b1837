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

// What the GeoJSON text of a WKB geometry takes at the least, and whether read_wkb takes it.
struct GeoJsonWeight {
  // A lower bound of the length of append_geometry_geojson(out, read_wkb(wkb).value()) while
  // the text stays below kCellTextCap (where the writer stops).
  std::size_t least_text = 0;
  // Whether read_wkb succeeds: the pass makes the reader's checks, in the reader's order.
  bool readable = false;
};

// One pass over the headers and counts that allocates nothing: every bracket, comma, type and
// member name, and at least three bytes for each coordinate, each list of members weighed
// member by member, so that the bound of empty members is their exact text. Where the bytes
// fail the reader's checks (a count the bytes cannot back, a type out of place, collections
// nested deeper than the reader allows, bytes after the geometry), what was weighed up to there,
// and not readable. Leaves out what the numbers print beyond three bytes each (up to 24).
GeoJsonWeight least_geojson_text(std::span<const std::uint8_t> wkb);

}  // namespace velmoran
