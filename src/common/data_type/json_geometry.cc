/*
 * Reads a Geometry from JSON. read_json_payload_variant reads one of ten kind names and gives its
 * index into kGeometryNames. The reader at the same index in kShapeReaders reads the payload, and
 * close_json_variant then checks that the variant ends there. Records are read through constexpr
 * field layouts by read_json_record, lists by read_json_list. A GeometryCollection reads its
 * elements through read_geometry again, so collections nest. The static_asserts tie the table's
 * length to the count of names and of alternatives in Geometry::shape.
 */
#include "common/data_type/json_geometry.h"

#include <iterator>
#include <utility>
#include <vector>

#include "common/codec/json_enum.h"

namespace velmoran {

// The coordinates and line strings that the records below hold as members.
JsonResult<Coord> deserialize_coord_json(JsonReader& reader);
JsonResult<LineString> deserialize_line_string_json(JsonReader& reader);
VELMORAN_JSON_READ_OF(Coord, deserialize_coord_json);
VELMORAN_JSON_READ_OF(LineString, deserialize_line_string_json);

namespace {

// Declared ahead because read_collection names it as the element reader, and read_geometry in turn
// reaches read_collection through the table.
JsonResult<Geometry> read_geometry(JsonReader& reader);

constexpr JsonField<Coord> kCoordFields[] = {
    json_field<&Coord::x>("x"),
    json_field<&Coord::y>("y"),
};
constexpr JsonRecordLayout<Coord> kCoord{"struct Coord", kCoordFields};

constexpr JsonField<Line> kLineFields[] = {
    json_field<&Line::start>("start"),
    json_field<&Line::end>("end"),
};
constexpr JsonRecordLayout<Line> kLine{"struct Line", kLineFields};

constexpr JsonField<Polygon> kPolygonFields[] = {
    json_field<&Polygon::exterior>("exterior"),
    json_field<&Polygon::interiors>("interiors"),
};
constexpr JsonRecordLayout<Polygon> kPolygon{"struct Polygon", kPolygonFields};

constexpr JsonField<Rect> kRectFields[] = {
    json_field<&Rect::min>("min"),
    json_field<&Rect::max>("max"),
};
constexpr JsonRecordLayout<Rect> kRect{"struct Rect", kRectFields};

// Exactly three coordinates in an array: fewer fail with the invalid length, more in the
// closing check.
constexpr JsonField<Triangle> kTriangleFields[] = {
    json_field<&Triangle::a>("0"),
    json_field<&Triangle::b>("1"),
    json_field<&Triangle::c>("2"),
};
// Not accepted as an object, so a triangle is read only in the array form, whose positions are the
// fields "0", "1" and "2".
constexpr JsonRecordLayout<Triangle> kTriangle{"tuple struct Triangle", kTriangleFields,
                                               /*accepts_object=*/false};

// A name's place is the index of its reader in kShapeReaders. The static_asserts check only
// counts, so a new kind goes at the same place in both tables.
constexpr std::string_view kGeometryNames[] = {
    "Point",           "Line",         "LineString",         "Polygon", "MultiPoint",
    "MultiLineString", "MultiPolygon", "GeometryCollection", "Rect",    "Triangle",
};

// One reader per kind, each a function of its own, so that the frame that recurses through
// nested collections holds only what a collection needs.
template <typename Shape, auto Reader>
JsonResult<Geometry> shape_of(JsonReader& reader) {
  // For example, shape_of<Point, read_point> reads a Point and wraps it in the Geometry variant. A
  // failure is passed on as a Geometry failure with the same error.
  auto shape = Reader(reader);
  if (!shape.ok()) return json_failed<Geometry>(std::move(shape).error());
  return Geometry{Shape{std::move(shape).value()}};
}

// Turns a layout into a reader of the reader alone, so read_json_record fits as the Reader
// argument of shape_of.
template <typename R, const JsonRecordLayout<R>& Layout>
JsonResult<R> record_of(JsonReader& reader) {
  return read_json_record(reader, Layout);
}

template <typename T, auto ReadElement>
JsonResult<std::vector<T>> list_of(JsonReader& reader) {
  return read_json_list<T, ReadElement>(reader);
}

JsonResult<Point> read_point(JsonReader& reader) {
  TRY_ASSIGN(const Coord coord, deserialize_coord_json(reader));
  return Point{coord};
}

// Collections recurse through here, so the frame holds the list alone.
JsonResult<Geometry> read_collection(JsonReader& reader) {
  JsonResult<std::vector<Geometry>> geometries = read_json_list<Geometry, read_geometry>(reader);
  if (!geometries.ok()) return json_failed<Geometry>(std::move(geometries).error());
  return Geometry{GeometryCollection{std::move(geometries).value()}};
}

using ShapeReader = JsonResult<Geometry> (*)(JsonReader&);

// Every entry has the ShapeReader type, so an index from the variant's name picks its reader
// without a switch.
constexpr ShapeReader kShapeReaders[] = {
    shape_of<Point, read_point>,
    shape_of<Line, record_of<Line, kLine>>,
    shape_of<LineString, deserialize_line_string_json>,
    shape_of<Polygon, record_of<Polygon, kPolygon>>,
    shape_of<MultiPoint, list_of<Point, read_point>>,
    shape_of<MultiLineString, list_of<LineString, deserialize_line_string_json>>,
    shape_of<MultiPolygon, list_of<Polygon, record_of<Polygon, kPolygon>>>,
    read_collection,
    shape_of<Rect, record_of<Rect, kRect>>,
    shape_of<Triangle, record_of<Triangle, kTriangle>>,
};
static_assert(std::size(kShapeReaders) == std::size(kGeometryNames));
static_assert(std::size(kShapeReaders) == std::variant_size_v<decltype(Geometry::shape)>);

JsonResult<Geometry> read_geometry(JsonReader& reader) {
  // A failure to read the name leaves the payload unread and is returned as a Geometry failure.
  JsonResult<std::size_t> variant = read_json_payload_variant(reader, kGeometryNames);
  if (!variant.ok()) return json_failed<Geometry>(std::move(variant).error());
  JsonResult<Geometry> geometry = kShapeReaders[*variant](reader);
  // A shape that failed is returned as it is, without the closing check.
  if (!geometry.ok()) return geometry;
  JsonResult<void> closed = close_json_variant(reader, JsonVariantEnd::AtOffendingByte);
  if (!closed.ok()) return json_failed<Geometry>(std::move(closed).error());
  return geometry;
}

}  // namespace

JsonResult<Coord> deserialize_coord_json(JsonReader& reader) {
  return read_json_record(reader, kCoord);
}

JsonResult<LineString> deserialize_line_string_json(JsonReader& reader) {
  // A line string is a bare list of coordinates, each read as a Coord record.
  TRY_ASSIGN(std::vector<Coord> coords, (read_json_list<Coord, deserialize_coord_json>(reader)));
  return LineString{std::move(coords)};
}

JsonResult<GeometryValue> deserialize_geometry_value_json(JsonReader& reader) {
  // The geometry is read in full, its variant closed, before it is wrapped.
  TRY_ASSIGN(Geometry geometry, read_geometry(reader));
  return GeometryValue{std::move(geometry)};
}

}  // namespace velmoran
