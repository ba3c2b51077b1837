// Planar geometries with 64-bit float coordinates, of ten kinds.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace velmoran {

// The seven types that the well-known binary and GeoJSON both name, numbered by their
// well-known binary codes. The shapes of Geometry are more: a Line, a Rect and a Triangle are
// written as a LineString or a Polygon.
enum class GeometryType : std::uint32_t {
  Point = 1,
  LineString = 2,
  Polygon = 3,
  MultiPoint = 4,
  MultiLineString = 5,
  MultiPolygon = 6,
  GeometryCollection = 7,
};

struct Coord {
  double x = 0;
  double y = 0;
  friend bool operator==(const Coord&, const Coord&) = default;
};

struct Point {
  Coord coord;
  friend bool operator==(const Point&, const Point&) = default;
};

// A segment.
struct Line {
  Coord start;
  Coord end;
  friend bool operator==(const Line&, const Line&) = default;
};

struct LineString {
  std::vector<Coord> coords;
  friend bool operator==(const LineString&, const LineString&) = default;
};

struct Polygon {
  LineString exterior;
  std::vector<LineString> interiors;
  friend bool operator==(const Polygon&, const Polygon&) = default;
};

struct MultiPoint {
  std::vector<Point> points;
  friend bool operator==(const MultiPoint&, const MultiPoint&) = default;
};

struct MultiLineString {
  std::vector<LineString> line_strings;
  friend bool operator==(const MultiLineString&, const MultiLineString&) = default;
};

struct MultiPolygon {
  std::vector<Polygon> polygons;
  friend bool operator==(const MultiPolygon&, const MultiPolygon&) = default;
};

struct Geometry;

struct GeometryCollection {
  std::vector<Geometry> geometries;
  friend bool operator==(const GeometryCollection&, const GeometryCollection&);
};

// Axis-aligned: minimum and maximum corner.
struct Rect {
  Coord min;
  Coord max;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Triangle {
  Coord a;
  Coord b;
  Coord c;
  friend bool operator==(const Triangle&, const Triangle&) = default;
};

// Alternatives in variant order: Point, Line, LineString, Polygon, MultiPoint,
// MultiLineString, MultiPolygon, GeometryCollection, Rect, Triangle.
struct Geometry {
  std::variant<Point, Line, LineString, Polygon, MultiPoint, MultiLineString, MultiPolygon,
               GeometryCollection, Rect, Triangle>
      shape;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

inline bool operator==(const GeometryCollection& a, const GeometryCollection& b) {
  return a.geometries == b.geometries;
}

struct GeometryValue {
  Geometry geometry;
  friend bool operator==(const GeometryValue&, const GeometryValue&) = default;
};

}  // namespace velmoran
