// Reader of well-known binary geometries: both byte orders, the 2-D types 1 to 7 (point,
// line string, polygon, and their multi forms and the collection). Counts are checked against
// the bytes left before anything is reserved, and collections nest to a bounded depth. The
// reader, the weigher of a geometry's GeoJSON text and the writer of that text straight from
// the bytes are one walk (wkb_walker_internal.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/data_type/geometry.h"
#include "common/error/error_code.h"

namespace velmoran {

// Collections inside collections deeper than this fail.
inline constexpr std::size_t kWkbNestingLimit = 64;

// Reads one geometry that fills `bytes` exactly. Failures are `InvalidGeometry` with a message
// naming what was expected where.
Result<Geometry> read_wkb(std::span<const std::uint8_t> bytes);

// Appends what append_geometry_geojson(out, read_wkb(bytes).value()) appends, written straight
// from the bytes with no geometry made: a cell of millions of empty rings costs its text, not a
// value for each. Where read_wkb fails, its failure, `out` then as it was on entry. As the
// geometry's writer it looks at cell_text_full before each item of a list but the first ring of
// a polygon, and writes no further item once the text is full; it reads on to the end, so that
// it fails where read_wkb fails, whatever the length of the text.
Result<void> append_wkb_geojson(std::string& out, std::span<const std::uint8_t> bytes);

// What the GeoJSON text of a WKB geometry takes at the least, and whether read_wkb takes it.
struct GeoJsonWeight {
  // A lower bound of the length of append_geometry_geojson(out, read_wkb(wkb).value()) while
  // the text stays below kCellTextCap (where the writer stops).
  std::size_t least_text = 0;
  // Whether read_wkb succeeds: the pass is the reader's own walk, with its checks.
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
