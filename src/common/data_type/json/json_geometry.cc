#include "common/data_type/json/json_geometry.h"

#include <iterator>
#include <utility>
#include <vector>

#include "common/codec/json_enum.h"
#include "common/data_type/json/json_value_records_internal.h"

namespace velmoran {

namespace {

JsonResult<Geometry> read_geometry(JsonReader& reader);

// One reader per kind, each a function of its own, so that the frame that recurses through
// nested collections holds only what a collection needs.
template <typename Shape, auto Reader>
JsonResult<Geometry> shape_of(JsonReader& reader) {
  auto shape = Reader(reader);
  if (!shape.ok()) return json_failed<Geometry>(std::move(shape).error());
  return Geometry{Shape{std::move(shape).value()}};
}

// Collections recurse through here, so the frame holds the list alone.
JsonResult<Geometry> read_collection(JsonReader& reader) {
  JsonResult<std::vector<Geometry>> geometries = read_json_list<Geometry, read_geometry>(reader);
  if (!geometries.ok()) return json_failed<Geometry>(std::move(geometries).error());
  return Geometry{GeometryCollection{std::move(geometries).value()}};
}

using ShapeReader = JsonResult<Geometry> (*)(JsonReader&);

constexpr ShapeReader kShapeReaders[] = {
    shape_of<Point, JsonReadOf<Point>::read>,
    shape_of<Line, JsonReadOf<Line>::read>,
    shape_of<LineString, JsonReadOf<LineString>::read>,
    shape_of<Polygon, JsonReadOf<Polygon>::read>,
    shape_of<MultiPoint, JsonReadOf<MultiPoint>::read>,
    shape_of<MultiLineString, JsonReadOf<MultiLineString>::read>,
    shape_of<MultiPolygon, JsonReadOf<MultiPolygon>::read>,
    read_collection,
    shape_of<Rect, JsonReadOf<Rect>::read>,
    shape_of<Triangle, JsonReadOf<Triangle>::read>,
};
static_assert(std::size(kShapeReaders) == std::size(kGeometryNames));

JsonResult<Geometry> read_geometry(JsonReader& reader) {
  JsonResult<std::size_t> variant = read_json_payload_variant(reader, kGeometryNames);
  if (!variant.ok()) return json_failed<Geometry>(std::move(variant).error());
  JsonResult<Geometry> geometry = kShapeReaders[*variant](reader);
  if (!geometry.ok()) return geometry;
  JsonResult<void> closed = close_json_variant(reader, JsonVariantEnd::AtOffendingByte);
  if (!closed.ok()) return json_failed<Geometry>(std::move(closed).error());
  return geometry;
}

}  // namespace

JsonResult<GeometryValue> deserialize_geometry_value_json(JsonReader& reader) {
  TRY_ASSIGN(Geometry geometry, read_geometry(reader));
  return GeometryValue{std::move(geometry)};
}

}  // namespace velmoran
