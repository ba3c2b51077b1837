// GeoJSON text of a geometry: compact, "type" first, then "coordinates" ("geometries" for a
// collection). A Line becomes a LineString of its two ends; a Rect and a Triangle become
// Polygons with one closed ring.
#pragma once

#include <string>

#include "common/data_type/geometry.h"

namespace velmoran {

void append_geometry_geojson(std::string& out, const Geometry& geometry);
std::string geometry_geojson_text(const GeometryValue& value);

}  // namespace velmoran
