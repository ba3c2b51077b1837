// GeoJSON text of a geometry: compact, "type" first, then "coordinates" ("geometries" for a
// collection). A Line becomes a LineString of its two ends; a Rect and a Triangle become
// Polygons with one closed ring.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/data_type/geometry.h"

namespace velmoran {

void append_geometry_geojson(std::string& out, const Geometry& geometry);

// The parts of that text that are not brackets and commas, for the writer of a geometry's text
// straight from its well-known binary (append_wkb_geojson): a position, "[1.0,2.0]", and what
// opens the object of a shape of the type or of a collection, up to its coordinates or members,
// "{\"type\":\"Point\",\"coordinates\":". The object closes with a brace.
void append_geojson_position(std::string& out, Coord coord);
void append_geojson_frame_open(std::string& out, GeometryType type);

// The least texts of the parts that append_geometry_geojson writes, for weighing a geometry's
// text before the geometry is made (least_geojson_text).
// What is written around the coordinates of a shape of the type, or the members of a
// collection: "{\"type\":\"Point\",\"coordinates\":" and the closing brace.
std::size_t geojson_frame_text(GeometryType type);
// A number is at least three bytes ("0.0", "1e16", "null"), a position two and a comma.
inline constexpr std::size_t kLeastGeoJsonNumberText = 3;
inline constexpr std::size_t kLeastGeoJsonPositionText = 3 + 2 * kLeastGeoJsonNumberText;
// The brackets and commas of a list of `count` items, beside the items.
inline constexpr std::size_t geojson_list_text(std::size_t count) {
  return 2 + (count == 0 ? 0 : count - 1);
}

}  // namespace velmoran
