/*
 * Tests read_wkb and the two passes that share its walk. read_wkb is checked on every type in both
 * byte orders, on every truncation, on each rejection message, on the nesting limit and on a
 * bounded allocation for huge counts. least_geojson_text is checked as a lower bound of the
 * written text and as an exact predictor of read_wkb's success. append_wkb_geojson is checked to
 * give the same text or failure as reading then writing, including its stop past kCellTextCap and
 * its allocations. Inputs are hex strings turned into bytes, and expected text comes from
 * append_geometry_geojson.
 */
#include "common/data_type/wkb_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/data_type/geometry_geojson.h"
#include "common/text/row_text_bound.h"
#include "support/allocation_cap_test_util.h"
#include "support/bytes_test_util.h"
#include "support/stopped_text_test_util.h"

namespace velmoran {
namespace {

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  // Each two hex digits become one byte. The i + 1 < size test drops a trailing odd digit, and an
  // empty string gives no bytes.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(
        static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

std::string geojson_of(std::string_view hex) {
  // Both outcomes collapse to one string, either the text or "error: " and the message, so one
  // EXPECT_EQ checks either.
  const auto geometry = read_wkb(from_hex(hex));
  if (!geometry.ok()) return "error: " + geometry.error().message();
  std::string out;
  append_geometry_geojson(out, *geometry);
  return out;
}

// One geometry in both byte orders and the single text both must give.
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
  // Per the test's name, the member's byte order differs from its container's, yet the member
  // still reads as (1.0, 2.0).
  EXPECT_EQ(geojson_of("01040000000100000000000000013ff00000000000004000000000000000"),
            R"({"type":"MultiPoint","coordinates":[[1.0,2.0]]})");
}

TEST(WkbReaderTest, EveryTruncationFailsCleanly) {
  for (const auto& c : kCases) {
    for (const char* hex : {c.little_endian, c.big_endian}) {
      const auto bytes = from_hex(hex);
      // Every proper prefix, from empty to one byte short, must fail as InvalidGeometry. The full
      // length is left to the good case.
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
  // Each input pairs with the exact message of its failure; the empty input fails at the very
  // first read, the byte order at offset 0.
  for (const auto& [hex, message] : cases)
    EXPECT_EQ(geojson_of(hex), std::string("error: ") + message);
}

TEST(WkbReaderTest, CollectionNestingIsBounded) {
  // depth collections of one member each around an empty collection, so depth + 1 collections in
  // all.
  auto nested = [](std::size_t depth) {
    std::string hex;
    for (std::size_t i = 0; i < depth; ++i) hex += "010700000001000000";
    hex += "010700000000000000";
    return hex;
  };
  // 63 wrappers plus the inner collection make 64 collections, which read; one more wrapper makes
  // 65, which fail.
  EXPECT_TRUE(read_wkb(from_hex(nested(kWkbNestingLimit - 1))).ok());
  const auto too_deep = read_wkb(from_hex(nested(kWkbNestingLimit)));
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error().message(), "well-known binary: geometry collections nested too deep");
}

TEST(WkbReaderTest, ACountTheBytesCannotBackFailsBeforeAnythingIsReserved) {
  // 4 G members, points, rings or coordinates announced over 20 bytes.
  for (const char* hex : {"0107000000ffffffff0000000000000000000000000000000000000000",
                          "0104000000ffffffff0000000000000000000000000000000000000000",
                          "0103000000ffffffff0000000000000000000000000000000000000000",
                          "0102000000ffffffff0000000000000000000000000000000000000000"}) {
    const auto bytes = from_hex(hex);
    // The peak heap use measured while `peak` lives must stay under 4 KiB, though each count
    // announces about 4 G items, so the count must be refused before any reservation.
    const testing::AllocationPeak peak;
    const auto geometry = read_wkb(bytes);
    ASSERT_FALSE(geometry.ok()) << hex;
    EXPECT_LT(peak.bytes(), std::size_t{4} << 10) << hex;
  }
}

std::size_t least_text_of(std::string_view hex) {
  return least_geojson_text(from_hex(hex)).least_text;
}

TEST(WkbGeoJsonWeight, NeverMoreThanTheTextWritten) {
  for (const auto& c : kCases) {
    for (const char* hex : {c.little_endian, c.big_endian}) {
      EXPECT_LE(least_text_of(hex), geojson_of(hex).size()) << hex;
      // Each coordinate of these prints as three bytes ("1.0"), so the bound is the text.
      EXPECT_EQ(least_text_of(hex), geojson_of(hex).size()) << hex;
    }
  }
  // Coordinates longer than three bytes: the bound leaves out what they print beyond.
  const char* long_numbers = "01010000009a9999999999b93f000000000000f0ff";  // 0.1, -inf
  // The coordinate 0.1 prints as three bytes like the bound, and the other prints as null, four
  // bytes, so the bound falls one byte short.
  EXPECT_EQ(geojson_of(long_numbers), R"({"type":"Point","coordinates":[0.1,null]})");
  EXPECT_EQ(least_text_of(long_numbers), geojson_of(long_numbers).size() - 1);
}

// Empty geometries of every type, each of 9 bytes: the bound is their exact text.
constexpr const char* kEmpty[] = {"010200000000000000", "010300000000000000", "010400000000000000",
                                  "010500000000000000", "010600000000000000", "010700000000000000"};

TEST(WkbGeoJsonWeight, EmptyMembersWeighTheirExactText) {
  // The header of a collection holding the kEmpty geometries that the loop appends in order.
  std::string collection =
      "0107000000"
      "06000000";
  for (const char* hex : kEmpty) {
    EXPECT_EQ(least_text_of(hex), geojson_of(hex).size()) << geojson_of(hex);
    collection += hex;
  }
  EXPECT_EQ(least_text_of(collection), geojson_of(collection).size()) << geojson_of(collection);
  // The frame text is all of a geometry's text except its coordinates, closing brace included: 31
  // bytes for a Point.
  EXPECT_EQ(geojson_frame_text(GeometryType::Point),
            std::string(R"({"type":"Point","coordinates":})").size());
}

std::vector<std::uint8_t> collection_of_empty_polygons(std::uint32_t count) {
  std::vector<std::uint8_t> bytes = {1, 7, 0, 0, 0};
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(count >> shift));
  const std::vector<std::uint8_t> member = from_hex("010300000000000000");
  for (std::uint32_t i = 0; i < count; ++i) bytes.insert(bytes.end(), member.begin(), member.end());
  return bytes;
}

TEST(WkbGeoJsonWeight, ACollectionOfManyEmptyMembersWeighsWhatItPrints) {
  const auto hundred_thousand = collection_of_empty_polygons(100'000);
  const auto geometry = read_wkb(hundred_thousand);
  ASSERT_TRUE(geometry.ok());
  std::string text;
  append_geometry_geojson(text, *geometry);
  EXPECT_EQ(least_geojson_text(hundred_thousand).least_text, text.size());
  // {"type":"Polygon","coordinates":[[]]} and a comma for each member, the frame and brackets
  // of the collection once: 20 M members, 180 MB of bytes, print more than a row holds.
  const std::size_t member = least_text_of("010300000000000000") + 1;
  const std::size_t frame = least_text_of("010700000000000000") - 1;
  EXPECT_EQ(least_geojson_text(hundred_thousand).least_text, frame + 100'000 * member);
  EXPECT_EQ(least_geojson_text(collection_of_empty_polygons(200'000)).least_text,
            frame + 200'000 * member);
  // By the same formula, 20 M members weigh more than kRowTextBound.
  EXPECT_GT(frame + 20'000'000 * member, kRowTextBound);
}

TEST(WkbGeoJsonWeight, InvalidBytesWeighOnlyWhatCameBeforeTheirFault) {
  const std::size_t frame = geojson_frame_text(GeometryType::GeometryCollection);
  // A count the bytes cannot back weighs nothing of its members.
  EXPECT_EQ(least_text_of("0107000000ffffffff0000000000000000000000000000000000000000"), frame);
  // A member of the wrong type stops the weight where it stands.
  EXPECT_EQ(least_text_of("01040000000100000001020000000000000000000000"),
            geojson_frame_text(GeometryType::MultiPoint) + 2);
  // Each fails read_wkb before a whole geometry is weighed, so at most one collection frame is
  // counted.
  for (const char* hex : {"", "02", "0108000000", "01010000000000"}) {
    EXPECT_LE(least_text_of(hex), geojson_frame_text(GeometryType::GeometryCollection)) << hex;
    EXPECT_FALSE(read_wkb(from_hex(hex)).ok()) << hex;
  }
  // Nested deeper than the reader allows: weighed down to the reader's limit, no further.
  std::string nested;
  for (std::size_t i = 0; i <= kWkbNestingLimit; ++i) nested += "010700000001000000";
  nested += "010700000000000000";
  // The input holds kWkbNestingLimit + 2 collections. Only 65 frames and 64 lists of 2 bracket
  // bytes each are weighed before the depth fault.
  EXPECT_EQ(least_text_of(nested), (kWkbNestingLimit + 1) * frame + kWkbNestingLimit * 2);
}

// The weigh says a geometry is readable exactly where the reader reads it: a cell it finds
// readable and too long is refused without being read. Every case, every prefix and every
// flipped byte of each, and bytes after a geometry.
TEST(WkbGeoJsonWeight, IsReadableExactlyWhereTheReaderReads) {
  std::vector<std::string> inputs;
  for (const auto& c : kCases) {
    for (const char* hex : {c.little_endian, c.big_endian}) {
      const std::vector<std::uint8_t> bytes = from_hex(hex);
      const std::string good(bytes.begin(), bytes.end());
      // Each mutation from byte_mutations, then the good bytes, then the good bytes with a zero
      // byte appended, which read_wkb refuses as trailing.
      for (std::string& mutated : testing::byte_mutations(good)) inputs.push_back(mutated);
      inputs.push_back(good);
      inputs.push_back(good + '\0');
    }
  }
  for (const std::string& input : inputs) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    // Both verdicts must match for every input, failing inputs included.
    EXPECT_EQ(least_geojson_text(bytes).readable, read_wkb(bytes).ok())
        << "a mutation of " << input.size() << " bytes";
  }
}

// The two routes of a geometry's text, each appending to `out`: the geometry read and then
// written, and the text written straight from the bytes. Each gives its failure's code and
// text, or nothing.
std::string tree_route(std::string& out, std::span<const std::uint8_t> bytes) {
  const auto geometry = read_wkb(bytes);
  if (!geometry.ok()) return error_code_to_string(geometry.error());
  append_geometry_geojson(out, *geometry);
  return "";
}

std::string straight_route(std::string& out, std::span<const std::uint8_t> bytes) {
  // The size on entry is kept so that a failure can be checked to leave out exactly as it was.
  const std::size_t entry_size = out.size();
  const Result<void> written = append_wkb_geojson(out, bytes);
  if (written.ok()) return "";
  EXPECT_EQ(out.size(), entry_size) << "a failure leaves the text as it was";
  return error_code_to_string(written.error());
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void expect_routes_agree(std::string_view input, const std::string& what) {
  // Both routes append after the same "head:" prefix, so the test sees that each appends rather
  // than replaces. On failure the straight text must be the bare prefix, and on success equal to
  // the tree's text.
  std::string tree_text = "head:";
  std::string straight_text = tree_text;
  const std::string tree_failure = tree_route(tree_text, bytes_of(input));
  EXPECT_EQ(straight_route(straight_text, bytes_of(input)), tree_failure) << what;
  EXPECT_EQ(straight_text, tree_failure.empty() ? tree_text : "head:") << what;
}

std::string from_hex_text(std::string_view hex) {
  const std::vector<std::uint8_t> bytes = from_hex(hex);
  return {bytes.begin(), bytes.end()};
}

// depth wrappers of one member each around innermost_hex. With an empty innermost_hex, the last
// wrapper's member must follow in bytes appended by the caller.
std::string nested_collections(std::size_t depth, std::string_view innermost_hex) {
  std::string hex;
  for (std::size_t i = 0; i < depth; ++i) hex += "010700000001000000";
  return hex + std::string(innermost_hex);
}

// Every type in both byte orders, the empty ones, members of their own byte order, numbers of
// every form, nested collections up to the reader's limit and past it, every rejection, and
// every prefix and flipped byte of each good case, and bytes after it.
TEST(WkbGeoJsonText, WritesTheTextOfTheGeometryReadOrFailsAsTheReaderDoes) {
  std::vector<std::pair<std::string, std::string>> inputs;  // bytes, what they are
  const auto add = [&](std::string_view hex, const std::string& what) {
    inputs.emplace_back(from_hex_text(hex), what);
  };
  for (const auto& c : kCases) {
    for (const char* hex : {c.little_endian, c.big_endian}) {
      const std::string good = from_hex_text(hex);
      std::size_t mutation = 0;
      for (std::string& mutated : testing::byte_mutations(good)) {
        inputs.emplace_back(mutated, std::string(hex) + ", mutation " + std::to_string(mutation++));
      }
      inputs.emplace_back(good, hex);
      inputs.emplace_back(good + '\0', std::string(hex) + " and a byte after it");
    }
  }
  std::string every_empty = "010700000006000000";
  for (const char* hex : kEmpty) {
    add(hex, hex);
    every_empty += hex;
  }
  add(every_empty, "a collection of every empty type");
  add("0103000000020000000000000001000000000000000000f03f0000000000000040",
      "a polygon of an empty exterior and one interior ring");
  add("01040000000100000000000000013ff00000000000004000000000000000",
      "a member of its own byte order");
  add("01040000000300000001010000009a9999999999b93f000000000000f0ff"
      "0101000000000000000000f87f0000000000000000"
      "01010000000000000000804c43cd3b7f669ea0e43e",
      "0.1, -inf, NaN, 0, 1.6e16, 1e-5");
  // limit - 1 wrappers plus the inner collection reach the limit and read; one more wrapper fails
  // in both routes.
  add(nested_collections(kWkbNestingLimit - 1, "010700000000000000"), "nested to the limit");
  add(nested_collections(kWkbNestingLimit, "010700000000000000"), "nested past the limit");
  add(nested_collections(3, "0101000000000000000000f03f0000000000000040"), "a point 3 deep");
  for (const char* hex : {"0102000000ffffffff", "01e9030000000000000000f03f0000000000000040",
                          "0201000000", "01040000000100000001020000000000000000000000", "",
                          "0101000000000000000000f03f", "0107000000ffffffff"}) {
    add(hex, std::string("rejected ") + hex);
  }
  for (const auto& [input, what] : inputs) expect_routes_agree(input, what);
}

std::string u32_bytes(std::uint32_t value) {
  std::string bytes;
  // The value written low byte first, four bytes, as the little-endian counts of these inputs are.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
  return bytes;
}

std::string polygon_of_empty_rings(std::uint32_t rings) {
  std::string bytes = from_hex_text("0103000000");
  bytes += u32_bytes(rings);
  // Four zero bytes per ring, each ring a point count of 0, whose text is "[]".
  bytes += std::string(std::size_t{4} * rings, '\0');
  return bytes;
}

// Near the cap the straight text stops where the geometry's writer stops, within a few bytes
// past it, and a failure after the cap is still the reader's, the text left as it was.
TEST(WkbGeoJsonText, StopsPastTheCellTextCapWhereTheGeometrysWriterStops) {
  const std::string ring_of_points =
      from_hex_text("010200000003000000") + std::string(48, '\0');  // [[0.0,0.0],...]
  std::string collection = from_hex_text("0107000000") + u32_bytes(1000);
  for (int i = 0; i < 1000; ++i) collection += ring_of_points;
  std::string truncated_polygon = polygon_of_empty_rings(1000);
  // Dropping the last byte cuts the final ring's count short, so the reader fails at the very end,
  // after the text has passed the cap.
  truncated_polygon.pop_back();
  const std::pair<const char*, std::string> cases[] = {
      {"a polygon of 1000 empty rings", polygon_of_empty_rings(1000)},
      {"a collection of 1000 line strings", collection},
      {"nested collections around them", from_hex_text(nested_collections(20, "")) + collection},
      {"a polygon of rings that fails at its end", truncated_polygon},
  };
  std::string out;
  // Room for the cap and the stop slack.
  out.reserve(kCellTextCap + kCellTextStopSlack);
  for (const auto& [what, input] : cases) {
    constexpr std::size_t kRoom = 1000;
    // The run starts 1000 bytes below kCellTextCap so that each input crosses the cap. The tree
    // route's tail is saved and out is cut back to the prefix, and then the straight route must
    // append the same tail and fail the same way.
    out.assign(kCellTextCap - kRoom, 'x');
    const std::string tree_failure = tree_route(out, bytes_of(input));
    const std::string tree_tail = out.substr(kCellTextCap - kRoom);
    out.resize(kCellTextCap - kRoom);
    EXPECT_EQ(straight_route(out, bytes_of(input)), tree_failure) << what;
    EXPECT_EQ(out.substr(kCellTextCap - kRoom), tree_tail) << what;
    if (tree_failure.empty()) {
      // On success the text went past the cap but stopped within 1024 bytes of it.
      EXPECT_GT(out.size(), kCellTextCap) << what;
      EXPECT_LE(out.size(), kCellTextCap + 1024) << what;
    }
  }
}

TEST(WkbGeoJsonText, ALongTextMovesIntoTheRoomOfARowAtALook) {
  const testing::GrowCase<std::string> cases[] = {
      {"a polygon of 4 M empty rings", polygon_of_empty_rings(4'000'000)},
  };
  // The 4 M rings print about 12 MB, far beyond kCellTextCap.
  testing::expect_long_text_moved_into_its_room<std::string>(
      cases, [](std::string& out, const std::string& input) {
        ASSERT_TRUE(append_wkb_geojson(out, bytes_of(input)).ok());
      });
}

// A ring read is a line string of 24 bytes and its text "[]," 3: written straight, a polygon
// of empty rings costs its text alone.
TEST(WkbGeoJsonText, HoldsNothingButTheText) {
  const std::string polygon = polygon_of_empty_rings(1'000'000);
  std::string out;
  // The 3 MB of "[]," and room for the frame are reserved before `peak` starts, so a nonzero peak
  // could only come from the writer.
  out.reserve(3'000'000 + 64);
  const testing::AllocationPeak peak;
  ASSERT_TRUE(append_wkb_geojson(out, bytes_of(polygon)).ok());
  // The ring list's two brackets, 2 bytes for each of 1 M empty rings, and 999,999 commas sum to 1
  // + 3,000,000.
  EXPECT_EQ(out.size(), geojson_frame_text(GeometryType::Polygon) + 1 + 3'000'000);  // [[],...,[]]
  EXPECT_EQ(peak.bytes(), 0u);
}

}  // namespace
}  // namespace velmoran
