/*
 * Writes a Geometry as GeoJSON text. A visitor opens each object with its type and its
 * "coordinates" or "geometries" member and writes the body; append_geometry_geojson then adds the
 * closing brace, which also lets collections recurse. Shapes GeoJSON lacks are written as the
 * nearest type it has: a Line becomes a two-point LineString, and a Rect or Triangle becomes a
 * one-ring Polygon closed on its first corner. Lists stop taking elements once cell_text_full
 * reports the text full, but every bracket opened is still closed.
 */
#include "common/data_type/geometry_geojson.h"

#include <span>

#include "common/data_type/json_value.h"
#include "common/text/row_text_bound.h"

namespace velmoran {
namespace {

// Lists stop at cell_text_full: a position of 16 bytes may print as 50.
template <typename T, typename AppendElement>
void append_array(std::string& out, std::span<const T> elements, AppendElement append_element) {
  out.push_back('[');
  // Fullness is checked before each element, so an element once begun is written whole, and the
  // text may pass the limit by one element.
  for (std::size_t i = 0; i < elements.size() && !cell_text_full(out); ++i) {
    if (i > 0) out.push_back(',');
    append_element(out, elements[i]);
  }
  out.push_back(']');
}

void append_positions(std::string& out, std::span<const Coord> coords) {
  append_array(out, coords, append_geojson_position);
}

void append_line_string(std::string& out, const LineString& line) {
  append_positions(out, line.coords);
}

void append_polygon(std::string& out, const Polygon& polygon) {
  out.push_back('[');
  // The exterior ring is always written; only the interior rings stop once the text is full.
  append_line_string(out, polygon.exterior);
  for (const LineString& interior : polygon.interiors) {
    if (cell_text_full(out)) break;
    out.push_back(',');
    append_line_string(out, interior);
  }
  out.push_back(']');
}

void append_one_ring_polygon(std::string& out, std::span<const Coord> ring) {
  // Polygon coordinates are a list of rings, so a lone ring needs its own outer bracket.
  out.push_back('[');
  append_positions(out, ring);
  out.push_back(']');
}

constexpr std::string_view kTypeOpen = "{\"type\":\"";
constexpr std::string_view kTypeClose = "\",\"";
constexpr std::string_view kMemberClose = "\":";

constexpr std::string_view type_name(GeometryType type) {
  switch (type) {
    case GeometryType::Point:
      return "Point";
    case GeometryType::LineString:
      return "LineString";
    case GeometryType::Polygon:
      return "Polygon";
    case GeometryType::MultiPoint:
      return "MultiPoint";
    case GeometryType::MultiLineString:
      return "MultiLineString";
    case GeometryType::MultiPolygon:
      return "MultiPolygon";
    case GeometryType::GeometryCollection:
      return "GeometryCollection";
  }
  // Reached only by a value outside the seven enumerators, which gets an empty name.
  return "";
}

constexpr std::string_view member_name(GeometryType type) {
  // A collection lists its members under "geometries", and every other type uses "coordinates".
  return type == GeometryType::GeometryCollection ? "geometries" : "coordinates";
}

// Each overload writes the opening frame and the body but not the closing brace, which its caller
// adds.
struct GeoJsonWriter {
  std::string& out;

  void operator()(const Point& point) {
    append_geojson_frame_open(out, GeometryType::Point);
    append_geojson_position(out, point.coord);
  }
  void operator()(const Line& line) {
    append_geojson_frame_open(out, GeometryType::LineString);
    const Coord ends[] = {line.start, line.end};
    append_positions(out, ends);
  }
  void operator()(const LineString& line) {
    append_geojson_frame_open(out, GeometryType::LineString);
    append_line_string(out, line);
  }
  void operator()(const Polygon& polygon) {
    append_geojson_frame_open(out, GeometryType::Polygon);
    append_polygon(out, polygon);
  }
  void operator()(const MultiPoint& points) {
    append_geojson_frame_open(out, GeometryType::MultiPoint);
    append_array(
        out, std::span<const Point>(points.points),
        [](std::string& sink, const Point& point) { append_geojson_position(sink, point.coord); });
  }
  void operator()(const MultiLineString& lines) {
    append_geojson_frame_open(out, GeometryType::MultiLineString);
    append_array(out, std::span<const LineString>(lines.line_strings), append_line_string);
  }
  void operator()(const MultiPolygon& polygons) {
    append_geojson_frame_open(out, GeometryType::MultiPolygon);
    append_array(out, std::span<const Polygon>(polygons.polygons), append_polygon);
  }
  void operator()(const GeometryCollection& collection) {
    append_geojson_frame_open(out, GeometryType::GeometryCollection);
    // Each nested geometry goes back through append_geometry_geojson, which closes its own brace.
    append_array(out, std::span<const Geometry>(collection.geometries), append_geometry_geojson);
  }
  void operator()(const Rect& rect) {
    append_geojson_frame_open(out, GeometryType::Polygon);
    // Corners run min, top left, max, bottom right, then back to min to close the ring. Min (0,0)
    // and max (2,1) give [[0,0],[0,1],[2,1],[2,0],[0,0]].
    const Coord ring[] = {{rect.min.x, rect.min.y},
                          {rect.min.x, rect.max.y},
                          {rect.max.x, rect.max.y},
                          {rect.max.x, rect.min.y},
                          {rect.min.x, rect.min.y}};
    append_one_ring_polygon(out, ring);
  }
  void operator()(const Triangle& triangle) {
    append_geojson_frame_open(out, GeometryType::Polygon);
    // The first corner repeats at the end to close the ring.
    const Coord ring[] = {triangle.a, triangle.b, triangle.c, triangle.a};
    append_one_ring_polygon(out, ring);
  }
};

}  // namespace

// Written as a two-element array, x first, each number through append_json_double.
void append_geojson_position(std::string& out, Coord coord) {
  out.push_back('[');
  append_json_double(out, coord.x);
  out.push_back(',');
  append_json_double(out, coord.y);
  out.push_back(']');
}

// A Point opens as {"type":"Point","coordinates": and the value follows directly.
void append_geojson_frame_open(std::string& out, GeometryType type) {
  out.append(kTypeOpen);
  out.append(type_name(type));
  out.append(kTypeClose);
  out.append(member_name(type));
  out.append(kMemberClose);
}

void append_geometry_geojson(std::string& out, const Geometry& geometry) {
  // The brace closes the object that the visitor's frame opened.
  std::visit(GeoJsonWriter{out}, geometry.shape);
  out.push_back('}');
}

// The frame plus its closing brace, with no body. For a Point that is 9 + 5 + 3 + 11 + 2 + 1 = 31
// bytes.
std::size_t geojson_frame_text(GeometryType type) {
  return kTypeOpen.size() + type_name(type).size() + kTypeClose.size() + member_name(type).size() +
         kMemberClose.size() + 1;
}

}  // namespace velmoran
