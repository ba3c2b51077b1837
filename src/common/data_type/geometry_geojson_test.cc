/*
 * Checks the exact compact GeoJSON text written for each shape kind, for the numbers that need
 * another spelling, and for collections nested in collections. A helper writes each geometry into
 * a string of its own.
 */
#include "common/data_type/geometry_geojson.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace velmoran {
namespace {

// Starts from an empty string, so the comparison sees only the text written for this one geometry.
std::string geojson(const Geometry& geometry) {
  std::string out;
  append_geometry_geojson(out, geometry);
  return out;
}

TEST(GeometryGeoJsonTest, EveryKind) {
  const Coord a{0, 0};
  const Coord b{1, 0};
  const Coord c{0, 1.5};
  // Rect{{1,2},{3,4}} gives the ring (1,2), (1,4), (3,4), (3,2) and then (1,2) again to close it.
  // A Triangle closes by repeating its first corner. Polygon rings are written as given, so the
  // one-position interior ring stays open. Whole numbers gain ".0", while 1e16 and 1.5e-7 keep
  // their exponent form. NaN and negative infinity are both written as null.
  const std::pair<Geometry, const char*> cases[] = {
      {Geometry{Point{{1, 2}}}, R"({"type":"Point","coordinates":[1.0,2.0]})"},
      {Geometry{Line{a, b}}, R"({"type":"LineString","coordinates":[[0.0,0.0],[1.0,0.0]]})"},
      {Geometry{LineString{{a, b, c}}},
       R"({"type":"LineString","coordinates":[[0.0,0.0],[1.0,0.0],[0.0,1.5]]})"},
      {Geometry{Polygon{LineString{{a, b, c, a}}, {LineString{{c}}}}},
       R"({"type":"Polygon","coordinates":[[[0.0,0.0],[1.0,0.0],[0.0,1.5],[0.0,0.0]],[[0.0,1.5]]])"
       R"(})"},
      {Geometry{MultiPoint{{Point{a}, Point{c}}}},
       R"({"type":"MultiPoint","coordinates":[[0.0,0.0],[0.0,1.5]]})"},
      {Geometry{MultiLineString{{LineString{{a, b}}, LineString{}}}},
       R"({"type":"MultiLineString","coordinates":[[[0.0,0.0],[1.0,0.0]],[]]})"},
      {Geometry{MultiPolygon{{Polygon{LineString{{a}}, {}}}}},
       R"({"type":"MultiPolygon","coordinates":[[[[0.0,0.0]]]]})"},
      {Geometry{Rect{{1, 2}, {3, 4}}},
       R"({"type":"Polygon","coordinates":[[[1.0,2.0],[1.0,4.0],[3.0,4.0],[3.0,2.0],[1.0,2.0]]]})"},
      {Geometry{Triangle{a, b, c}},
       R"({"type":"Polygon","coordinates":[[[0.0,0.0],[1.0,0.0],[0.0,1.5],[0.0,0.0]]]})"},
      {Geometry{Point{{1e16, 1.5e-7}}}, R"({"type":"Point","coordinates":[1e16,1.5e-7]})"},
      {Geometry{Point{
           {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}}},
       R"({"type":"Point","coordinates":[null,null]})"},
  };
  for (const auto& [geometry, text] : cases) EXPECT_EQ(geojson(geometry), text);
}

// Every level of a collection uses "geometries", and an empty collection still writes its empty
// member list.
TEST(GeometryGeoJsonTest, CollectionsNest) {
  GeometryCollection inner{{Geometry{Point{{1, 2}}}}};
  GeometryCollection outer{{Geometry{std::move(inner)}, Geometry{GeometryCollection{}}}};
  EXPECT_EQ(geojson(Geometry{std::move(outer)}),
            R"({"type":"GeometryCollection","geometries":[{"type":"GeometryCollection",)"
            R"("geometries":[{"type":"Point","coordinates":[1.0,2.0]}]},)"
            R"({"type":"GeometryCollection","geometries":[]}]})");
}

}  // namespace
}  // namespace velmoran
