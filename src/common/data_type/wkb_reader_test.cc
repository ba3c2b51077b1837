#include "common/data_type/wkb_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/data_type/geometry_geojson.h"

namespace velmoran {
namespace {

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(
        static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

std::string geojson_of(std::string_view hex) {
  const auto geometry = read_wkb(from_hex(hex));
  if (!geometry.ok()) return "error: " + geometry.error().message();
  std::string out;
  append_geometry_geojson(out, *geometry);
  return out;
}

struct WkbCase {
  const char* little_endian;
  const char* big_endian;
  const char* geojson;
};

const WkbCase kCases[] = {
    {"0101000000000000000000f03f0000000000000040", "00000000013ff00000000000004000000000000000",
     R"({"type":"Point","coordinates":[1.0,2.0]})"},
    {"010200000002000000000000000000f03f000000000000004000000000000008400000000000000000",
     "0000000002000000023ff0000000000000400000000000000040080000000000000000000000000000",
     R"({"type":"LineString","coordinates":[[1.0,2.0],[3.0,0.0]]})"},
    {"0103000000020000000400000000000000000000000000000000000000000000000000f03f00000000000000"
     "000000000000000000000000000000f03f0000000000000000000000000000000000000000",
     "00000000030000000200000004000000000000000000000000000000003ff000000000000000000000000000"
     "0000000000000000003ff00000000000000000000000000000000000000000000000000000",
     R"({"type":"Polygon","coordinates":[[[0.0,0.0],[1.0,0.0],[0.0,1.0],[0.0,0.0]],[]]})"},
    {"0104000000020000000101000000000000000000f03f000000000000004001010000000000000000000840000000"
     "0000000000",
     "00000000040000000200000000013ff00000000000004000000000000000000000000140080000000000000000000"
     "000000000",
     R"({"type":"MultiPoint","coordinates":[[1.0,2.0],[3.0,0.0]]})"},
    {"010500000001000000010200000001000000000000000000f03f0000000000000040",
     "0000000005000000010000000002000000013ff00000000000004000000000000000",
     R"({"type":"MultiLineString","coordinates":[[[1.0,2.0]]]})"},
    {"01060000000100000001030000000100000001000000000000000000f03f0000000000000040",
     "000000000600000001000000000300000001000000013ff00000000000004000000000000000",
     R"({"type":"MultiPolygon","coordinates":[[[[1.0,2.0]]]]})"},
    {"0107000000020000000101000000000000000000f03f0000000000000040010700000000000000",
     "00000000070000000200000000013ff00000000000004000000000000000000000000700000000",
     R"({"type":"GeometryCollection","geometries":[{"type":"Point","coordinates":[1.0,2.0]},)"
     R"({"type":"GeometryCollection","geometries":[]}]})"},
};

TEST(WkbReaderTest, EveryTypeInBothByteOrders) {
  for (const auto& c : kCases) {
    EXPECT_EQ(geojson_of(c.little_endian), c.geojson);
    EXPECT_EQ(geojson_of(c.big_endian), c.geojson);
  }
}

TEST(WkbReaderTest, MembersCarryTheirOwnByteOrder) {
  EXPECT_EQ(geojson_of("01040000000100000000000000013ff00000000000004000000000000000"),
            R"({"type":"MultiPoint","coordinates":[[1.0,2.0]]})");
}

TEST(WkbReaderTest, EveryTruncationFailsCleanly) {
  for (const auto& c : kCases) {
    for (const char* hex : {c.little_endian, c.big_endian}) {
      const auto bytes = from_hex(hex);
      for (std::size_t length = 0; length < bytes.size(); ++length) {
        const auto geometry = read_wkb(std::span(bytes).first(length));
        ASSERT_FALSE(geometry.ok()) << hex << " cut to " << length;
        EXPECT_EQ(geometry.error().kind(), ErrorKind::InvalidGeometry);
      }
    }
  }
}

TEST(WkbReaderTest, Rejects) {
  const std::pair<const char*, const char*> cases[] = {
      {"0102000000ffffffff",
       "well-known binary: count 4294967295 at offset 5 exceeds the 0 bytes left"},
      {"01e9030000000000000000f03f0000000000000040",
       "well-known binary: unsupported geometry type 1001"},
      {"0201000000", "well-known binary: byte order 2 at offset 0"},
      {"0101000000000000000000f03f000000000000004000",
       "well-known binary: 1 bytes after the geometry"},
      {"01040000000100000001020000000000000000000000",
       "well-known binary: geometry type 2 where a member of type 1 was expected"},
      {"", "well-known binary ends at offset 0 where a byte order was expected"},
      {"0101000000000000000000f03f",
       "well-known binary ends at offset 13 where a coordinate was expected"},
  };
  for (const auto& [hex, message] : cases)
    EXPECT_EQ(geojson_of(hex), std::string("error: ") + message);
}

TEST(WkbReaderTest, CollectionNestingIsBounded) {
  auto nested = [](std::size_t depth) {
    std::string hex;
    for (std::size_t i = 0; i < depth; ++i) hex += "010700000001000000";
    hex += "010700000000000000";
    return hex;
  };
  EXPECT_TRUE(read_wkb(from_hex(nested(kWkbNestingLimit - 1))).ok());
  const auto too_deep = read_wkb(from_hex(nested(kWkbNestingLimit)));
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error().message(), "well-known binary: geometry collections nested too deep");
}

}  // namespace
}  // namespace velmoran
