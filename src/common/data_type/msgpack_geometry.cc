/*
 * Decodes a Geometry value from MessagePack. read_geometry reads the variant by name or index
 * against kGeometryNames and calls the reader at the same position in kShapeReaders, so the two
 * tables must stay in the same order. Coord, Line, Polygon, Rect and Triangle are read by
 * read_record from field tables. Point and LineString are wrappers read as a bare Coord or a bare
 * Coord list. GeometryCollection calls back into read_geometry for each element, so collections
 * nest to any depth the input's nesting budget allows.
 */
#include "common/data_type/msgpack_geometry.h"

#include "common/codec/msgpack_enum.h"
#include "common/codec/msgpack_list.h"
#include "common/codec/msgpack_record.h"
#include "common/codec/msgpack_scalar.h"

namespace velmoran {

namespace {

// Declared ahead because read_collection, defined before it, calls it for each element of a
// collection.
MpResult<Geometry> read_geometry(MsgpackInput& input);

// x and y are read as doubles; like the other numeric fields in these tables, each also carries a
// take_byte_member entry.
const FieldSpec<Coord> kCoordFields[] = {
    {"x", read_member<&Coord::x, read_number<double>>, take_byte_member<&Coord::x>},
    {"y", read_member<&Coord::y, read_number<double>>, take_byte_member<&Coord::y>},
};
const RecordSpec<Coord> kCoord{"struct Coord", kCoordFields};

MpResult<Coord> read_coord(MsgpackInput& input) { return read_record(input, kCoord); }

MpResult<std::vector<Coord>> read_coords(MsgpackInput& input) {
  return read_list_refusing_bytes<Coord>(input, read_coord, "struct Coord");
}

// A LineString is a plain coordinate list on the wire, with no record around it.
MpResult<LineString> read_line_string(MsgpackInput& input) {
  TRY_ASSIGN(std::vector<Coord> coords, read_coords(input));
  return LineString{std::move(coords)};
}

// Points and line strings wrap one value each; a byte of a bin offered to a wrapper is
// refused in its own name.
constexpr std::string_view kLineStringByte = "tuple struct LineString";
constexpr std::string_view kPointByte = "tuple struct Point";

MpResult<std::vector<LineString>> read_line_strings(MsgpackInput& input) {
  return read_list_refusing_bytes<LineString>(input, read_line_string, kLineStringByte);
}

const FieldSpec<Line> kLineFields[] = {
    {"start", read_member<&Line::start, read_coord>, nullptr, "struct Coord"},
    {"end", read_member<&Line::end, read_coord>, nullptr, "struct Coord"},
};
const RecordSpec<Line> kLine{"struct Line", kLineFields};

// The exterior is a LineString read directly, so its refusal name is the wrapper's own rather than
// "a sequence"; interiors is a list of such line strings.
const FieldSpec<Polygon> kPolygonFields[] = {
    {"exterior", read_member<&Polygon::exterior, read_line_string>, nullptr, kLineStringByte},
    {"interiors", read_member<&Polygon::interiors, read_line_strings>, nullptr, "a sequence"},
};
const RecordSpec<Polygon> kPolygon{"struct Polygon", kPolygonFields};

MpResult<Polygon> read_polygon(MsgpackInput& input) { return read_record(input, kPolygon); }

const FieldSpec<Rect> kRectFields[] = {
    {"min", read_member<&Rect::min, read_coord>, nullptr, "struct Coord"},
    {"max", read_member<&Rect::max, read_coord>, nullptr, "struct Coord"},
};
const RecordSpec<Rect> kRect{"struct Rect", kRectFields};

const FieldSpec<Triangle> kTriangleFields[] = {
    {"0", read_member<&Triangle::a, read_coord>, nullptr, "struct Coord"},
    {"1", read_member<&Triangle::b, read_coord>, nullptr, "struct Coord"},
    {"2", read_member<&Triangle::c, read_coord>, nullptr, "struct Coord"},
};
// The fields are named by position and accepts_map is false, so a Triangle is read only in its
// positional form, with its three Coords taken in the order a, b, c.
const RecordSpec<Triangle> kTriangle{"tuple struct Triangle", kTriangleFields,
                                     /*accepts_map=*/false};

constexpr std::string_view kGeometryNames[] = {
    "Point",           "Line",         "LineString",         "Polygon", "MultiPoint",
    "MultiLineString", "MultiPolygon", "GeometryCollection", "Rect",    "Triangle",
};

// One reader per variant, each in a function of its own, so that the frame that recurses
// through nested collections holds only what a collection needs.
template <typename Shape, auto Reader>
MpResult<Geometry> shape_of(MsgpackInput& input) {
  // The reader's own result type is converted to a Geometry: an error is forwarded unchanged, and
  // a value is wrapped as Shape. For example, shape_of<Point, read_point> turns a decoded Point
  // into a Geometry holding that Point.
  auto shape = Reader(input);
  if (!shape.ok()) return failed<Geometry>(std::move(shape).error());
  return Geometry{Shape(std::move(shape).value())};
}

// A Point is a wrapper around a single Coord, so its wire form is the Coord itself.
MpResult<Point> read_point(MsgpackInput& input) {
  TRY_ASSIGN(const Coord coord, read_coord(input));
  return Point{coord};
}

MpResult<Line> read_line(MsgpackInput& input) { return read_record(input, kLine); }

MpResult<MultiPoint> read_multi_point(MsgpackInput& input) {
  TRY_ASSIGN(std::vector<Point> points,
             read_list_refusing_bytes<Point>(input, read_point, kPointByte));
  return MultiPoint{std::move(points)};
}

MpResult<MultiLineString> read_multi_line_string(MsgpackInput& input) {
  TRY_ASSIGN(std::vector<LineString> line_strings, read_line_strings(input));
  return MultiLineString{std::move(line_strings)};
}

MpResult<MultiPolygon> read_multi_polygon(MsgpackInput& input) {
  TRY_ASSIGN(std::vector<Polygon> polygons,
             read_list_refusing_bytes<Polygon>(input, read_polygon, "struct Polygon"));
  return MultiPolygon{std::move(polygons)};
}

// Collections recurse through here, so the frame holds the list alone.
MpResult<Geometry> read_collection(MsgpackInput& input) {
  // Each element is itself a whole Geometry, so a collection of collections runs one read_geometry
  // per level.
  MpResult<std::vector<Geometry>> geometries =
      read_list_refusing_bytes<Geometry>(input, read_geometry, "enum Geometry");
  if (!geometries.ok()) return failed<Geometry>(std::move(geometries).error());
  return Geometry{GeometryCollection{std::move(geometries).value()}};
}

MpResult<Rect> read_rect(MsgpackInput& input) { return read_record(input, kRect); }

MpResult<Triangle> read_triangle(MsgpackInput& input) { return read_record(input, kTriangle); }

using ShapeReader = MpResult<Geometry> (*)(MsgpackInput&);

// Entry i serves variant kGeometryNames[i]. GeometryCollection, at index 7, uses read_collection
// directly because that function already returns a Geometry.
constexpr ShapeReader kShapeReaders[] = {
    shape_of<Point, read_point>,
    shape_of<Line, read_line>,
    shape_of<LineString, read_line_string>,
    shape_of<Polygon, read_polygon>,
    shape_of<MultiPoint, read_multi_point>,
    shape_of<MultiLineString, read_multi_line_string>,
    shape_of<MultiPolygon, read_multi_polygon>,
    read_collection,
    shape_of<Rect, read_rect>,
    shape_of<Triangle, read_triangle>,
};
// Only the lengths are compared; reordering either table would still pass this check and dispatch
// to the wrong shape reader.
static_assert(std::size(kShapeReaders) == std::size(kGeometryNames));

// A collection nests geometries through arrays, each taking a level of the nesting budget.
MpResult<Geometry> read_geometry(MsgpackInput& input) {
  MpResult<std::size_t> variant = read_payload_variant(input, kGeometryNames);
  if (!variant.ok()) return failed<Geometry>(std::move(variant).error());
  // The index chosen from the head selects the reader, which decodes the payload from where the
  // head left off.
  return kShapeReaders[*variant](input);
}

}  // namespace

// Wraps the decoded Geometry in the GeometryValue that a Value's Geometry payload holds.
MpResult<GeometryValue> deserialize_geometry_value_mp(MsgpackInput& input) {
  TRY_ASSIGN(Geometry geometry, read_geometry(input));
  return GeometryValue{std::move(geometry)};
}

}  // namespace velmoran
