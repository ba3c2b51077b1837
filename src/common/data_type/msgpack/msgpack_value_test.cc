/*
 * Tests the MessagePack readers of Value and ValueType by decoding hex bytes and comparing the
 * result's debug text, or "error: " and the failure text, with an expected string. Tables cover
 * each form of the variant identifier and of the payloads, including BigDecimal, Json, Geometry
 * and catalog records. Nesting tests check each limit at its edge, one case inside it and one past
 * it, and run the Value cases on half of the usual stack. The last tests read column types from
 * metadata bytes and check the variant lookups by name and by index.
 */
#include "common/data_type/msgpack/msgpack_value.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

#include "common/data_type/geometry.h"
#include "common/data_type/json_value.h"
#include "common/data_type/value_text.h"
#include "support/bytes_test_util.h"
#include "support/half_stack_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::hex_bytes;
using ::velmoran::testing::run_on_half_stack;

// Returns one string either way, so a table row compares a success and a failure alike; bytes left
// after the value are not checked.
std::string decode_value(const std::string& bytes) {
  MsgpackInput input(bytes);
  const MpResult<Value> value = deserialize_value_mp(input);
  return value.ok() ? debug_value(*value) : "error: " + message_pack_error_text(value.error());
}

std::string decode_value_type(const std::string& bytes) {
  MsgpackInput input(bytes);
  const MpResult<ValueType> type = deserialize_value_type_mp(input);
  return type.ok() ? debug_value_type(*type) : "error: " + message_pack_error_text(type.error());
}

// The deepest nesting accepted is decoded on half of the usual stack.
std::string decode_value_on_half_stack(const std::string& bytes) {
  std::string text;
  run_on_half_stack([&] { text = decode_value(bytes); });
  return text;
}

// One table row: the input as hex_bytes reads it, and the expected text.
struct Case {
  const char* hex;
  const char* expected;  // the debug form, or "error: " and the failure's text
};

// Traced rows: "81 03 05" keys the map by index 3, Int64, with payload 5. A bare "03" fails
// because only None, index 0, may stand without a payload. "81 25 00" uses index 37, one past the
// last. A two-entry map is refused by its length 2 and an empty map by 0. In the Vector row "c4 01
// 07", the bin's one byte is offered as a Value and refused.
TEST(MsgpackValue, ReadsEachFormOfAValue) {
  // Later rows key by index: 0x24 is 36, BigDecimal. 0x1f is 31, GraphSchema, whose ten-element
  // array ends with 0xff, -1 as version. 0x23 is 35, VertexTypePair, where nil gives None names.
  // 0x22 is 34, IndexSchema, whose one-byte bin has length 1 against its 12 fields.
  const Case cases[] = {
      {"81 a5 49 6e 74 36 34 05", "Int64(5)"},
      {"81 03 05", "Int64(5)"},
      {"81 c4 05 49 6e 74 36 34 05", "Int64(5)"},
      {"00", "None"},
      {"a4 4e 6f 6e 65", "None"},
      {"c4 04 4e 6f 6e 65", "None"},
      {"81 a4 4e 6f 6e 65 c0", "None"},
      {"81 a4 4e 6f 6e 65 00", "error: unexpected marker 0x00"},
      {"a5 49 6e 74 36 34", "error: invalid type: unit variant, expected newtype variant"},
      {"03", "error: invalid type: unit variant, expected newtype variant"},
      {"81 a4 42 79 74 65 cd 01 00", "error: invalid value: integer `256`, expected u8"},
      {"81 a5 49 6e 74 36 34 cb 3f f8 00 00 00 00 00 00",
       "error: invalid type: floating point `1.5`, expected i64"},
      {"81 a5 46 6c 6f 61 74 02", "Float(2.0)"},
      {"81 a6 56 65 63 74 6f 72 90", "Vector([])"},
      {"81 a6 56 65 63 74 6f 72 c4 00", "Vector([])"},
      {"81 a6 56 65 63 74 6f 72 c4 01 07", "error: invalid type: integer `7`, expected enum Value"},
      {"81 a6 56 65 63 74 6f 72 92 81 a5 49 6e 74 33 32 01 00", "Vector([Int32(1), None])"},
      {"81 a9 56 65 72 74 65 78 4b 65 79 cf ff ff ff ff ff ff ff ff",
       "VertexKey(VertexKey(18446744073709551615))"},
      {"81 a9 56 65 72 74 65 78 4b 65 79 ff", "error: invalid value: integer `-1`, expected u64"},
      {"81 a4 54 65 78 74 c4 03 61 62 63", "Text(\"abc\")"},
      {"81 a4 54 65 78 74 c4 03 61 62 ff", "error: invalid value: byte array, expected a string"},
      {"81 a6 53 74 72 69 6e 67 a2 c3 28", "error: invalid UTF-8"},
      {"82 a5 49 6e 74 36 34 05 01 02", "error: invalid length 2"},
      {"80", "error: invalid length 0"},
      {"81 25 00", "error: invalid value: integer `37`, expected variant index 0 <= i < 37"},
      {"81 24 a4 31 2e 35 30", "BigDecimal(BigDecimalValue(1.50))"},
      {"81 24 07", "BigDecimal(BigDecimalValue(7))"},
      {"81 24 cb 3f e0 00 00 00 00 00 00", "BigDecimal(BigDecimalValue(0.5))"},
      {"81 24 cb 7f f8 00 00 00 00 00 00",
       "error: invalid value: floating point `NaN`, expected a number or formatted decimal string"},
      {"81 24 c4 01 31",
       "error: invalid type: byte array, expected a number or formatted decimal string"},
      {"81 1f 80", "error: missing field `graph_id`"},
      {"81 1f 9a 01 a0 a0 a0 a0 02 03 04 a0 ff",
       "GraphSchema(GraphMsg { graph_id: 1, graph_name: \"\", charset_name: \"\", "
       "collate_name: \"\", comment: \"\", create_time: 2, partition_number: 3, "
       "replica_number: 4, status: \"\", version: -1 })"},
      {"81 23 95 01 02 a0 c0 c0",
       "VertexTypePair(VertexTypePairMsg { from_id: 1, to_id: 2, status: \"\", from_name: None, "
       "to_name: None })"},
      {"81 22 c4 01 07",
       "error: invalid length 1, expected struct "
       "IndexSchemaMsg with 12 elements"},
      {"c1", "error: unexpected marker 0xc1"},
      {"", "error: unexpected end of input"},
  };
  // Each row gets a fresh input, and the hex goes out with any failure so the row is named.
  for (const Case& c : cases) EXPECT_EQ(decode_value(hex_bytes(c.hex)), c.expected) << c.hex;
}

TEST(MsgpackValue, UnknownNamesListEveryVariant) {
  // "Nono" is one letter off None. The failure lists every Value name in kind order, checked here
  // at its start and at its last two names.
  const std::string text = decode_value(hex_bytes("81 a4 4e 6f 6e 6f c0"));
  // rfind from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(text.rfind("error: unknown variant `Nono`, expected one of `None`, `Byte`, ", 0), 0u)
      << text;
  EXPECT_NE(text.find(", `VertexTypePair`, `BigDecimal`"), std::string::npos) << text;
}

TEST(MsgpackValue, JsonPayloadIsOneWholeDocument) {
  // {"Json": "{\"b\":1,\"a\":2} "}
  const std::string object =
      hex_bytes("81 a4 4a 73 6f 6e ae 7b 22 62 22 3a 31 2c 22 61 22 3a 32 7d 20");
  MsgpackInput input(object);
  const MpResult<Value> value = deserialize_value_mp(input);
  ASSERT_TRUE(value.ok()) << message_pack_error_text(value.error());
  // The fixstr's 14 bytes end in a space after the document; the stored text does not keep that
  // space.
  EXPECT_EQ(value->get<ValueKind::Json>().text, "{\"b\":1,\"a\":2}");

  // The first holds a lone opening brace, the second two documents, 1 and 2; both fail as invalid
  // values rather than as type failures.
  for (const char* hex : {"81 a4 4a 73 6f 6e a1 7b", "81 a4 4a 73 6f 6e a3 31 20 32"}) {
    const std::string bytes = hex_bytes(hex);
    MsgpackInput broken(bytes);
    const MpResult<Value> failed = deserialize_value_mp(broken);
    ASSERT_FALSE(failed.ok()) << hex;
    EXPECT_EQ(failed.error().kind, MessagePackErrorKind::Invalid) << hex;
  }
}

// The point comes from a map of x and y, a two-element array, and a two-byte bin whose bytes
// become the coordinates; each gives Coord{1.0, 2.0}. The triangle is an array of three
// two-element arrays.
TEST(MsgpackValue, GeometriesReadFromRecordsAndArrays) {
  const char* const points[] = {
      "81 a8 47 65 6f 6d 65 74 72 79 81 a5 50 6f 69 6e 74 82 a1 78 01 a1 79 02",
      "81 a8 47 65 6f 6d 65 74 72 79 81 a5 50 6f 69 6e 74 92 01 02",
      "81 a8 47 65 6f 6d 65 74 72 79 81 a5 50 6f 69 6e 74 c4 02 01 02",
  };
  for (const char* hex : points) {
    const std::string bytes = hex_bytes(hex);
    MsgpackInput input(bytes);
    const MpResult<Value> value = deserialize_value_mp(input);
    ASSERT_TRUE(value.ok()) << hex;
    const Geometry& geometry = value->get<ValueKind::Geometry>().geometry;
    EXPECT_EQ(std::get<Point>(geometry.shape).coord, (Coord{1.0, 2.0})) << hex;
  }
  const std::string triangle = hex_bytes(
      "81 a8 47 65 6f 6d 65 74 72 79 81 a8 54 72 69 61 6e 67 6c 65 93 92 00 00 92 01 00 92 00 01");
  MsgpackInput input(triangle);
  const MpResult<Value> value = deserialize_value_mp(input);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(std::get<Triangle>(value->get<ValueKind::Geometry>().geometry.shape),
            (Triangle{{0, 0}, {1, 0}, {0, 1}}));
  // {"Geometry": {kind: payload}}: a byte of a bin is refused by what it is offered to.
  const Case failures[] = {
      {"a8 54 72 69 61 6e 67 6c 65 81 a1 30 92 00 00",
       "error: invalid type: map, expected tuple struct Triangle"},
      {"a8 54 72 69 61 6e 67 6c 65 c4 03 00 01 02",
       "error: invalid type: integer `0`, expected struct Coord"},
      {"a7 50 6f 6c 79 67 6f 6e c4 01 05",
       "error: invalid type: integer `5`, expected tuple struct LineString"},
      {"aa 4d 75 6c 74 69 50 6f 69 6e 74 c4 01 05",
       "error: invalid type: integer `5`, expected tuple struct Point"},
      {"af 4d 75 6c 74 69 4c 69 6e 65 53 74 72 69 6e 67 c4 01 05",
       "error: invalid type: integer `5`, expected tuple struct LineString"},
  };
  for (const Case& c : failures) {
    // Each failure row holds a shape name and its payload, and the Geometry key and the one-entry
    // map are put in front here. A Triangle given as a map is refused as a map, a Polygon's bin
    // byte is offered to a LineString, and a MultiPoint's bin byte to a Point.
    const std::string hex = std::string("81 a8 47 65 6f 6d 65 74 72 79 81 ") + c.hex;
    EXPECT_EQ(decode_value(hex_bytes(hex)), c.expected) << c.hex;
  }
}

// Every nested vector opens one array, so 1023 of them fill the budget.
TEST(MsgpackValue, NestedVectorsStopAtTheNestingBudget) {
  const std::string vector_head = hex_bytes("81 a6 56 65 63 74 6f 72 91");
  for (const std::size_t depth : {std::size_t{1023}, std::size_t{1024}}) {
    std::string bytes;
    for (std::size_t i = 0; i < depth; ++i) bytes += vector_head;
    // The bare 0x00 is None, the one element of the innermost array.
    bytes.push_back(0x00);
    const std::string text = decode_value_on_half_stack(bytes);
    if (depth == 1023) {
      // Only the start is compared, since the debug text of 1023 levels is long.
      EXPECT_EQ(text.rfind("Vector([Vector([", 0), 0u);
    } else {
      EXPECT_EQ(text, "error: nesting too deep");
    }
  }
}

// Collections nest through one array each, and the innermost point's coordinates take one
// more; the deepest accepted nesting must not exhaust the stack.
TEST(MsgpackValue, NestedGeometryCollectionsStopAtTheNestingBudget) {
  // 1022 collections plus the point's coordinate array make 1023 arrays, the same budget the
  // vectors fill; 1023 collections go one past it.
  const std::string geometry = hex_bytes("81 a8 47 65 6f 6d 65 74 72 79");
  const std::string collection =
      hex_bytes("81 b2 47 65 6f 6d 65 74 72 79 43 6f 6c 6c 65 63 74 69 6f 6e 91");
  for (const std::size_t depth : {std::size_t{1022}, std::size_t{1023}}) {
    std::string bytes = geometry;
    for (std::size_t i = 0; i < depth; ++i) bytes += collection;
    // The innermost shape is a point read from a two-element array, which opens the last level.
    bytes += hex_bytes("81 a5 50 6f 69 6e 74 92 01 02");
    const std::string text = decode_value_on_half_stack(bytes);
    if (depth == 1022) {
      EXPECT_EQ(text.rfind("Geometry(", 0), 0u) << text.substr(0, 80);
    } else {
      EXPECT_EQ(text, "error: nesting too deep");
    }
  }
}

// Unit kinds come as a lower-case name, an index (2 is Int64), or a one-entry map with a nil
// payload; a bare "vector" or "bigdecimal" fails with the form each expects. Index 0x1c is 28,
// bigdecimal, read from [38, -2]. 200 is no i8, whether an integer or a bin byte. geometry's 4326
// fits a u16 and 70000 does not. "26" is 38, past the 38 kinds. "81 02 01" gives Int64 the payload
// 0x01 where nil is taken.
TEST(MsgpackValueType, ReadsEachFormOfAValueType) {
  const Case cases[] = {
      {"a5 69 6e 74 36 34", "Int64"},
      {"02", "Int64"},
      {"81 a5 69 6e 74 36 34 c0", "Int64"},
      {"81 a6 76 65 63 74 6f 72 a5 69 6e 74 33 32", "Vector(Int32)"},
      {"81 a6 76 65 63 74 6f 72 81 a6 76 65 63 74 6f 72 a6 73 74 72 69 6e 67",
       "Vector(Vector(String))"},
      {"a6 76 65 63 74 6f 72", "error: invalid type: unit variant, expected newtype variant"},
      {"aa 62 69 67 64 65 63 69 6d 61 6c",
       "error: invalid type: unit variant, expected tuple variant"},
      {"81 1c 92 26 fe", "BigDecimal(38, -2)"},
      {"81 1c c4 03 26 02 00", "BigDecimal(38, 2)"},
      {"81 1c 91 26",
       "error: invalid length 1, expected tuple variant ValueType::BigDecimal with 2 elements"},
      {"81 1c 93 26 02 00", "error: invalid length 2"},
      {"81 1c 92 26 cc c8", "error: invalid value: integer `200`, expected i8"},
      {"81 1c c4 02 26 c8", "error: invalid value: integer `200`, expected i8"},
      {"81 1c 81 00 26", "error: invalid type: map, expected tuple variant ValueType::BigDecimal"},
      {"81 a8 67 65 6f 6d 65 74 72 79 cd 10 e6", "Geometry(4326)"},
      {"81 a8 67 65 6f 6d 65 74 72 79 ce 00 01 11 70",
       "error: invalid value: integer `70000`, expected u16"},
      {"26", "error: invalid value: integer `38`, expected variant index 0 <= i < 38"},
      {"81 02 01", "error: unexpected marker 0x01"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_value_type(hex_bytes(c.hex)), c.expected) << c.hex;
  // ValueType names are exact and lower-case, so "Int64" is unknown; the failure's list starts
  // with `empty`, `byte`.
  EXPECT_EQ(decode_value_type(hex_bytes("a5 49 6e 74 36 34"))
                .rfind("error: unknown variant `Int64`, expected one of `empty`, `byte`, ", 0),
            0u);
}

// A vector's element type nests through one-entry maps, which take no level of the nesting
// budget; a counter of its own bounds the chain.
TEST(MsgpackValueType, VectorChainsStopAtTheirOwnBound) {
  const std::string vector_key = hex_bytes("81 a6 76 65 63 74 6f 72");
  for (const std::size_t depth : {std::size_t{1023}, std::size_t{1024}}) {
    std::string bytes = hex_bytes("91");  // inside a list, as the column types arrive
    for (std::size_t i = 0; i < depth; ++i) bytes += vector_key;
    bytes += hex_bytes("a5 69 6e 74 36 34");
    MsgpackInput input(bytes);
    const MpResult<std::vector<ValueType>> types = deserialize_value_type_list_mp(input);
    if (depth == 1023) {
      ASSERT_TRUE(types.ok()) << message_pack_error_text(types.error());
      const ValueType* type = &types->front();
      std::size_t vectors = 0;
      // Follows element() down from the outer type, counting the Vector wrappers until the Int64
      // inside.
      for (; type->kind() == ValueTypeKind::Vector; type = type->element()) ++vectors;
      EXPECT_EQ(vectors, depth);
      EXPECT_EQ(type->kind(), ValueTypeKind::Int64);
    } else {
      // One wrapper more passes the chain's own bound and fails as NestingTooDeep, the same kind
      // as the array budget.
      ASSERT_FALSE(types.ok());
      EXPECT_EQ(types.error().kind, MessagePackErrorKind::NestingTooDeep);
    }
  }
}

// Empty bytes give no types. In "92 02 a5 ..." the second element's upper-case name is unknown,
// and in "c4 03 01 02 ff" the bin's third byte, 255, is no type index; a failure anywhere empties
// the whole result. "92 02 0c ff" reads indices 2, Int64, and 12, String, and ignores the trailing
// 0xff.
TEST(MsgpackValueType, ColumnTypesOfUnreadableMetadataAreEmpty) {
  EXPECT_TRUE(decode_column_value_types("").empty());
  EXPECT_TRUE(decode_column_value_types(hex_bytes("92 02 a5 49 6e 74 36 34")).empty());
  EXPECT_TRUE(decode_column_value_types(hex_bytes("c4 03 01 02 ff")).empty());
  const std::vector<ValueType> types = decode_column_value_types(hex_bytes("92 02 0c ff"));
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0].kind(), ValueTypeKind::Int64);
  EXPECT_EQ(types[1].kind(), ValueTypeKind::String);
}

// Index 36 is the last of the 37 Value kinds, and 37 is refused with the range. ValueType's 38
// kinds end at index 37, Schema, and its names match only in lower case, so "datetime" is found
// and "DateTime" is not.
TEST(MsgpackValue, VariantLookupsByNameAndIndex) {
  EXPECT_EQ(*match_value_variant("PathWithProperty"), ValueKind::PathWithProperty);
  EXPECT_EQ(*value_variant_from_index(36), ValueKind::BigDecimal);
  EXPECT_EQ(value_variant_from_index(37).error().message,
            "invalid value: integer `37`, expected variant index 0 <= i < 37");
  EXPECT_EQ(*match_value_type_variant("datetime"), ValueTypeKind::DateTime);
  EXPECT_EQ(*value_type_variant_from_index(37), ValueTypeKind::Schema);
  EXPECT_FALSE(match_value_type_variant("DateTime").ok());
}

// The index is built from the kind list again: it must hold the same names in the same order,
// and find each name alone.
TEST(MsgpackValue, VariantIndexFindsEveryKindByItsOwnNameOnly) {
  // Each name is checked against three near misses: the first letter swapped for '#', an 's'
  // appended, and the last letter swapped for '#'. None of them may be found, so find takes only
  // whole, exact names.
  const std::span<const std::string_view> indexed = kValueVariants.names();
  ASSERT_EQ(indexed.size(), kValueKindCount);
  for (std::size_t i = 0; i < kValueKindCount; ++i) {
    const std::string_view name = value_kind_names()[i];
    EXPECT_EQ(indexed[i], name);
    EXPECT_EQ(kValueVariants.find(name), i) << name;
    for (const std::string& near :
         {std::string(1, '#').append(name.substr(1)), std::string(name) + "s",
          std::string(name.substr(0, name.size() - 1)) + "#"}) {
      EXPECT_EQ(kValueVariants.find(near), std::nullopt) << near;
    }
  }
  EXPECT_EQ(kValueVariants.find(""), std::nullopt);
  // A miss through match_value_variant is the unknown-variant failure; only the first 30
  // characters of its text are compared.
  EXPECT_EQ(match_value_variant("Int6").error().message.substr(0, 30),
            "unknown variant `Int6`, expect");
}

}  // namespace
}  // namespace velmoran
