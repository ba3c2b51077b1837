/*
 * Tests the element conversions of element_conversion.h, and through list_conversion and
 * struct_conversion how list items, dates and struct rows convert. The helpers build ArrowType and
 * ArrowField trees by hand, with no reader. edge_key_kept_second and edge_kept_second build struct
 * arrays whose one element is placed by node_rows as the second item of its node, so that a
 * failure must name that row. Each test checks a value's kind and payload, or an error's kind and
 * display text.
 */
#include "common/data_type/arrow_types/element_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/data_type/arrow_types/list_conversion.h"
#include "common/data_type/arrow_types/struct_conversion.h"
#include "common/data_type/graph_element.h"
#include "common/data_type/json_value.h"
#include "common/data_type/uuid_value.h"
#include "support/arrow_array_test_util.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using velmoran::testing::hex_bytes;
using K = ValueTypeKind;

// A bare ArrowType of `id` with the given child fields; every other member keeps its default.
ArrowType type_of(ArrowTypeId id, std::vector<ArrowField> children = {}) {
  ArrowType type;
  type.id = id;
  type.children = std::move(children);
  return type;
}

ArrowField field(std::string name, ArrowType type) {
  return ArrowField{std::move(name), std::move(type)};
}

TEST(ElementConversion, FloatsTruncateTowardZeroAndSaturateUnderTimeHints) {
  struct {
    double number;
    K hint;
    ValueKind kind;
    std::int64_t expected;
  } cases[] = {
      {1.9, K::Date, ValueKind::Date, 1},
      {-1.9, K::Date, ValueKind::Date, -1},
      {1e300, K::Time, ValueKind::Time, std::numeric_limits<std::int64_t>::max()},
      {-1e300, K::Timestamp, ValueKind::Timestamp, std::numeric_limits<std::int64_t>::min()},
      {9223372036854775808.0, K::DateTime, ValueKind::DateTime,
       std::numeric_limits<std::int64_t>::max()},
  };
  // The expected kind is checked first, so that the get below reads the kind the value holds.
  for (const auto& c : cases) {
    const Value value = f64_any_value(c.number, ValueType(c.hint));
    ASSERT_EQ(value.kind(), c.kind) << c.number;
    // The four time kinds hold their number in the same place.
    const std::int64_t number = c.kind == ValueKind::Date        ? value.get<ValueKind::Date>()
                                : c.kind == ValueKind::Time      ? value.get<ValueKind::Time>()
                                : c.kind == ValueKind::Timestamp ? value.get<ValueKind::Timestamp>()
                                                                 : value.get<ValueKind::DateTime>();
    EXPECT_EQ(number, c.expected) << c.number;
  }
  // Infinity and NaN give None under any hint, time or not. 2.5 under an Int64 hint stays a
  // Double, because only the time hints truncate.
  EXPECT_TRUE(f64_any_value(INFINITY, ValueType(K::Double)).is<ValueKind::None>());
  EXPECT_TRUE(f64_any_value(NAN, ValueType(K::Time)).is<ValueKind::None>());
  EXPECT_EQ(f64_any_value(2.5, ValueType(K::Int64)).get<ValueKind::Double>(), 2.5);
}

// Under Timestamp the number is kept as it is. Uint64 is no time hint, so i64_any_value gives
// Int64. u64_to_value gives UInt64 under Empty, wraps the number as the VertexKey id under
// VertexKey, and refuses Int64 with ValueTypeError.
TEST(ElementConversion, IntegersFollowTheHint) {
  EXPECT_EQ(i64_any_value(123, ValueType(K::Timestamp)).get<ValueKind::Timestamp>(), 123);
  EXPECT_EQ(i64_any_value(123, ValueType(K::Uint64)).get<ValueKind::Int64>(), 123);
  EXPECT_EQ(u64_to_value(5, ValueType(K::Empty))->get<ValueKind::UInt64>(), 5u);
  EXPECT_EQ(u64_to_value(5, ValueType(K::VertexKey))->get<ValueKind::VertexKey>().id, 5u);
  EXPECT_EQ(u64_to_value(5, ValueType(K::Int64)).error().kind(), ErrorKind::ValueTypeError);
}

// Sixteen bytes make a Uuid whose text is those bytes in hex, grouped 8-4-4-4-12. Fifteen bytes
// under the same hint fail with ValueTransformError. A hint binary_to_value does not take, such as
// String, fails with ValueTypeError instead.
TEST(ElementConversion, BytesAndTextsFollowTheHint) {
  const std::string sixteen = hex_bytes("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f");
  EXPECT_EQ(uuid_text(binary_to_value(sixteen, ValueType(K::Uuid))->get<ValueKind::Uuid>().uuid),
            "00010203-0405-0607-0809-0a0b0c0d0e0f");
  EXPECT_EQ(binary_to_value(sixteen.substr(1), ValueType(K::Uuid)).error().kind(),
            ErrorKind::ValueTransformError);
  EXPECT_EQ(binary_to_value("[1,2]", ValueType(K::Json))->get<ValueKind::Json>().text, "[1,2]");
  const std::string point =
      hex_bytes("01 01000000 000000000000f03f 0000000000000040");  // POINT(1 2)
  EXPECT_TRUE(binary_to_value(point, ValueType(K::Geometry))->is<ValueKind::Geometry>());
  EXPECT_EQ(binary_to_value("x", ValueType(K::String)).error().kind(), ErrorKind::ValueTypeError);
  // A string column under Json stays a String, while Text gives Text. Uuid is no hint for a
  // string, so it fails with ValueTypeError.
  EXPECT_EQ(string_to_value("abc", ValueType(K::Json))->get<ValueKind::String>(), "abc");
  EXPECT_EQ(string_to_value("abc", ValueType(K::Text))->get<ValueKind::Text>(), "abc");
  EXPECT_EQ(string_to_value("abc", ValueType(K::Uuid)).error().kind(), ErrorKind::ValueTypeError);
  // Under Vector the text is read as a JSON list of tagged values, one Value per element.
  const Result<Value> values =
      string_to_value(R"([{"Int64":1},{"String":"a"}])", ValueType(K::Vector));
  ASSERT_TRUE(values.ok()) << values.error().message();
  EXPECT_EQ(values->get<ValueKind::Vector>().size(), 2u);
  // Under Vertex the JSON object gives the vertex, and its vid becomes the VertexKey id.
  const Result<Value> vertex =
      string_to_value(R"({"vid":5,"properties":[{"Int64":1}]})", ValueType(K::Vertex));
  ASSERT_TRUE(vertex.ok()) << vertex.error().message();
  EXPECT_EQ(vertex->get<ValueKind::Vertex>().vid.id, 5u);
}

// A binary cell may hold any bytes: under the json hint it is read as bytes, so a string
// that is not UTF-8 fails the cell instead of being repaired for display.
TEST(ElementConversion, BinaryJsonIsReadAsBytes) {
  // Each pair holds the bytes and the expected compact JSON text or error display. The third pair
  // is well-formed UTF-8 and comes back byte for byte.
  const std::pair<std::string, std::string> cases[] = {
      {"[\"a\xff\"]", "VALUE_TRANSFORM_ERROR: invalid unicode code point at line 1 column 5."},
      {"{\"\xc3\":1}", "VALUE_TRANSFORM_ERROR: invalid unicode code point at line 1 column 4."},
      {"{\"\xc3\xa9\":[\"\xe2\x82\xac\"]}", "{\"\xc3\xa9\":[\"\xe2\x82\xac\"]}"},
  };
  for (const auto& [bytes, expected] : cases) {
    // Empty and Json both route to the JSON reading, so both hints must give the same result.
    for (const K hint : {K::Json, K::Empty}) {
      const Result<Value> value = binary_to_value(bytes, ValueType(hint));
      EXPECT_EQ(
          value.ok() ? value->get<ValueKind::Json>().text : error_code_to_string(value.error()),
          expected)
          << bytes;
    }
  }
}

// value_type_of_dtype follows list nesting, so a list of a list of Int64 gives a vector of a
// vector of Int64. An item type it has no kind for fails with "Not support pl type" and that
// type's name.
TEST(ElementConversion, ValueTypeOfDtype) {
  const ArrowType int64 = type_of(ArrowTypeId::Int64);
  const ArrowType nested = type_of(
      ArrowTypeId::List, {field("item", type_of(ArrowTypeId::List, {field("item", int64)}))});
  EXPECT_EQ(*value_type_of_dtype(nested),
            ValueType::vector(ValueType::vector(ValueType(K::Int64))));
  const Result<ValueType> uint16 = value_type_of_dtype(
      type_of(ArrowTypeId::List, {field("item", type_of(ArrowTypeId::UInt16))}));
  EXPECT_EQ(uint16.error().message(), "Not support pl type UInt16");
  const ArrowType u64 = type_of(ArrowTypeId::UInt64);
  // A struct led by src_vertex_key with three fields is an EdgeKey, and the same struct with two
  // fields is refused. One led by _edge_key with one more field is an Edge, and with two more it
  // fails, naming the whole struct type.
  EXPECT_EQ(
      *value_type_of_dtype(type_of(
          ArrowTypeId::Struct, {field("src_vertex_key", u64), field("a", u64), field("b", int64)})),
      ValueType(K::EdgeKey));
  EXPECT_FALSE(value_type_of_dtype(
                   type_of(ArrowTypeId::Struct, {field("src_vertex_key", u64), field("a", u64)}))
                   .ok());
  EXPECT_EQ(*value_type_of_dtype(
                type_of(ArrowTypeId::Struct, {field("_edge_key", u64), field("p", u64)})),
            ValueType(K::Edge));
  const Result<ValueType> three = value_type_of_dtype(
      type_of(ArrowTypeId::Struct, {field("_edge_key", u64), field("p", u64), field("q", u64)}));
  EXPECT_EQ(three.error().message(),
            "Not support pl struct type Struct(_edge_key: UInt64, p: UInt64, q: UInt64)");
  // A non-struct type is never a vertex struct.
  EXPECT_FALSE(is_vertex_struct(int64));
}

// The largest Date32 day count, 2147483647, times 86,400,000,000 microseconds per day is about
// 1.9e20, which is past the int64 maximum of about 9.2e18. The overflow check therefore fails the
// item with ValueTransformError instead of wrapping.
TEST(ElementConversion, DateItemsOutsideTheMicrosecondRangeFail) {
  ArrowArray items;
  items.type = type_of(ArrowTypeId::Date32);
  items.length = 1;
  const std::int32_t days = std::numeric_limits<std::int32_t>::max();
  std::vector<std::uint8_t> bytes(sizeof days);
  std::memcpy(bytes.data(), &days, sizeof days);
  items.values = testing::arrow_bytes(bytes);
  EXPECT_EQ(any_value_to_value(items, 0).error().kind(), ErrorKind::ValueTransformError);
}

// An edge key struct of one element, the second item of its node: the first lay under a null
// list row the reader left out. Its destination is null.
ArrowArray edge_key_kept_second() {
  ArrowArray keys;
  keys.type = type_of(ArrowTypeId::Struct, {field("src_vertex_key", type_of(ArrowTypeId::UInt64)),
                                            field("dst_vertex_key", type_of(ArrowTypeId::UInt64)),
                                            field("combined_ts", type_of(ArrowTypeId::Int64))});
  keys.length = 1;
  keys.node_rows = {{1, 2}};
  keys.node_length = 2;
  for (const ArrowField& child : keys.type->children) {
    ArrowArray column;
    column.type = child.type;
    column.length = 1;
    column.values = testing::arrow_bytes(std::vector<std::uint8_t>(8, 1));
    keys.children.push_back(std::move(column));
  }
  // A validity of one zero byte marks the one destination row null.
  keys.children[1].valid = {0};
  return keys;
}

// The same key as the edge key of an edge that is its node's second item.
ArrowArray edge_kept_second() {
  // The key's own node_rows are cleared, so only the outer edge struct places the element as the
  // second item of its node.
  ArrowArray key = edge_key_kept_second();
  key.node_rows.clear();
  key.node_length = 0;
  ArrowArray properties;
  properties.type = type_of(ArrowTypeId::Binary);
  properties.length = 1;
  // Offsets 0 and 2 make the one properties element the two bytes "[]".
  properties.offsets = {0, 2};
  properties.data = testing::arrow_bytes(std::vector<std::uint8_t>{'[', ']'});
  ArrowArray edge;
  edge.type =
      type_of(ArrowTypeId::Struct, {field("eid", *key.type), field("props", *properties.type)});
  edge.length = 1;
  edge.node_rows = {{1, 2}};
  edge.node_length = 2;
  edge.children.push_back(std::move(key));
  edge.children.push_back(std::move(properties));
  return edge;
}

// Both the bare key and the edge holding it must name row 1, the element's place in its node, not
// index 0 of the array.
TEST(StructConversion, ANullFieldNamesItsRowAsTheFileNumbersIt) {
  const auto key = edge_key_from_struct_array(edge_key_kept_second(), 0);
  ASSERT_FALSE(key.ok());
  EXPECT_EQ(error_code_to_string(key.error()),
            "VALUE_TRANSFORM_ERROR: field dst_vertex_key of row 1 is null.");
  const auto edge = extract_struct_column(edge_kept_second(), 0, ValueType(K::Edge));
  ASSERT_FALSE(edge.ok());
  EXPECT_EQ(error_code_to_string(edge.error()),
            "VALUE_TRANSFORM_ERROR: field dst_vertex_key of row 1 is null.");
}

}  // namespace
}  // namespace velmoran
