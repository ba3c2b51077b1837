#include "common/data_type/msgpack/msgpack_geometry.h"

#include "common/codec/msgpack_enum.h"
#include "common/data_type/msgpack/msgpack_value_records_internal.h"

namespace velmoran {

namespace {

MpResult<Geometry> read_geometry(MsgpackInput& input);

// One reader per variant, each in a function of its own, so that the frame that recurses
// through nested collections holds only what a collection needs.
template <typename Shape, auto Reader>
MpResult<Geometry> shape_of(MsgpackInput& input) {
  auto shape = Reader(input);
  if (!shape.ok()) return failed<Geometry>(std::move(shape).error());
  return Geometry{Shape(std::move(shape).value())};
}

// Collections recurse through here, so the frame holds the list alone.
MpResult<Geometry> read_collection(MsgpackInput& input) {
  MpResult<std::vector<Geometry>> geometries =
      read_list_refusing_bytes<Geometry>(input, read_geometry, "enum Geometry");
  if (!geometries.ok()) return failed<Geometry>(std::move(geometries).error());
  return Geometry{GeometryCollection{std::move(geometries).value()}};
}

using ShapeReader = MpResult<Geometry> (*)(MsgpackInput&);

constexpr ShapeReader kShapeReaders[] = {
    shape_of<Point, read_value_wrapper_mp<Point>>,
    shape_of<Line, read_value_record_mp<Line>>,
    shape_of<LineString, read_value_wrapper_mp<LineString>>,
    shape_of<Polygon, read_value_record_mp<Polygon>>,
    shape_of<MultiPoint, read_value_wrapper_mp<MultiPoint>>,
    shape_of<MultiLineString, read_value_wrapper_mp<MultiLineString>>,
    shape_of<MultiPolygon, read_value_wrapper_mp<MultiPolygon>>,
    read_collection,
    shape_of<Rect, read_value_record_mp<Rect>>,
    shape_of<Triangle, read_value_record_mp<Triangle>>,
};
static_assert(std::size(kShapeReaders) == std::size(kGeometryNames));

// A collection nests geometries through arrays, each taking a level of the nesting budget.
MpResult<Geometry> read_geometry(MsgpackInput& input) {
  MpResult<std::size_t> variant = read_payload_variant(input, kGeometryNames);
  if (!variant.ok()) return failed<Geometry>(std::move(variant).error());
  return kShapeReaders[*variant](input);
}

}  // namespace

MpResult<GeometryValue> deserialize_geometry_value_mp(MsgpackInput& input) {
  TRY_ASSIGN(Geometry geometry, read_geometry(input));
  return GeometryValue{std::move(geometry)};
}

}  // namespace velmoran
