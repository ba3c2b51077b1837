/*
 * Pins the exact display and debug texts of every value kind. The cases cover scalars, arrays and
 * vectors, JSON and geometry, graph elements, and catalog records. Each case pairs a value with
 * its expected text, and a failing display case prints the value's debug form beside the mismatch.
 */
#include "common/data_type/value_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/data_type/array_value.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/geometry.h"
#include "common/data_type/json_value.h"
#include "common/data_type/uuid_value.h"
#include "common/proto/messages.h"

namespace velmoran {
namespace {

// Each argument is forwarded into push_back, so the values are moved into the list rather than
// copied from an initializer list.
template <typename... Values>
std::vector<Value> values_of(Values&&... values) {
  std::vector<Value> list;
  (list.push_back(std::forward<Values>(values)), ...);
  return list;
}

// A single sub path from vertex 1 to vertex 2; the graph display case expects its combined_ts to
// show as type_id 7, _ts 123.
Path two_step_path() {
  return Path{VertexKey{1},
              {SubPath{EdgeKey{VertexKey{1}, VertexKey{2}, 2309783658887643259}, VertexKey{2}}}};
}

struct DisplayCase {
  Value value;
  const char* text;
};

// Byte shows as a number and Binary as null. Floats drop a trailing ".0" and write 1e20 in full
// digits. One micros payload, 1234567, is shown in all four time formats. The timestamp keeps
// milliseconds, .234, so the last three digits are dropped. The large Timestamp payload is
// expected to come out as its plain integer. BigDecimal -1234500 with scale 4 keeps its trailing
// zeros as -123.4500.
TEST(DisplayValueTest, Scalars) {
  const DisplayCase cases[] = {
      {Value(), "null"},
      {Value::make<ValueKind::Byte>(255), "255"},
      {Value::make<ValueKind::Boolean>(true), "true"},
      {Value::make<ValueKind::Int64>(std::numeric_limits<std::int64_t>::min()),
       "-9223372036854775808"},
      {Value::make<ValueKind::Int32>(-7), "-7"},
      {Value::make<ValueKind::UInt64>(std::numeric_limits<std::uint64_t>::max()),
       "18446744073709551615"},
      {Value::make<ValueKind::UInt32>(4294967295u), "4294967295"},
      {Value::make<ValueKind::Float>(1.0f), "1"},
      {Value::make<ValueKind::Double>(1e20), "100000000000000000000"},
      {Value::make<ValueKind::Double>(0.1), "0.1"},
      {Value::make<ValueKind::Double>(std::numeric_limits<double>::quiet_NaN()), "NaN"},
      {Value::make<ValueKind::Float>(-std::numeric_limits<float>::infinity()), "-inf"},
      {Value::make<ValueKind::String>("a \"b\"\n"), "a \"b\"\n"},
      {Value::make<ValueKind::Text>("text"), "text"},
      {Value::make<ValueKind::Binary>(std::vector<std::uint8_t>{1, 2}), "null"},
      {Value::make<ValueKind::Timestamp>(1234567), "1970-01-01 00:00:01.234"},
      {Value::make<ValueKind::Date>(1234567), "1970-01-01"},
      {Value::make<ValueKind::Time>(1234567), "00:00:01"},
      {Value::make<ValueKind::DateTime>(1234567), "1970-01-01T00:00:01.234+0000"},
      {Value::make<ValueKind::Timestamp>(253402300800000000), "253402300800000000"},
      {Value::make<ValueKind::Uuid>(
           UuidValue{Uuid{{0xab, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}}),
       "ab000000-0000-0000-0000-000000000001"},
      {Value::make<ValueKind::Blob>(BlobValue{InlineBlobValue{{104, 105}}}),
       "<inplace blob value>"},
      {Value::make<ValueKind::Blob>(BlobValue{BlobLocator{7}}), "<inplace blob value>"},
      {Value::make<ValueKind::BigDecimal>(
           BigDecimalValue{BigDecimal{boost::multiprecision::cpp_int(-1234500), 4}}),
       "-123.4500"},
  };
  // The debug form is the failure message, so a mismatch names the kind that was shown wrongly.
  for (const auto& c : cases) EXPECT_EQ(display_value(c.value), c.text) << debug_value(c.value);
}

// Arrays show their debug lists, unlike scalars: floats keep ".0" and use exponents such as 1e-5
// and 1e16, and strings are quoted and escaped. A Vector shows its elements' display forms, so its
// string comes out unquoted and its None as null.
TEST(DisplayValueTest, ArraysAndLists) {
  const DisplayCase cases[] = {
      {Value::make<ValueKind::ArrayF32>(ArrayValue<float>{{1.0f, 2.5f}}), "[1.0, 2.5]"},
      {Value::make<ValueKind::ArrayF32>(ArrayValue<float>{{0.00001f}}), "[1e-5]"},
      {Value::make<ValueKind::ArrayF32>(ArrayValue<float>{{1e16f}}), "[1e16]"},
      {Value::make<ValueKind::ArrayInt32>(ArrayValue<std::int32_t>{{1, -2}}), "[1, -2]"},
      {Value::make<ValueKind::ArrayInt64>(ArrayValue<std::int64_t>{}), "[]"},
      {Value::make<ValueKind::ArrayString>(StringArrayValue{{"a", "b\"\\\n"}}),
       "[\"a\", \"b\\\"\\\\\\n\"]"},
      {Value::make<ValueKind::Vector>(values_of(Value::make<ValueKind::Int32>(1),
                                                Value::make<ValueKind::String>("a"), Value())),
       "[1, a, null]"},
      {Value::make<ValueKind::Vector>(), "[]"},
      {Value::make<ValueKind::Vector>(
           values_of(Value::make<ValueKind::Vector>(values_of(Value::make<ValueKind::Int32>(1),
                                                              Value::make<ValueKind::Int32>(2))),
                     Value::make<ValueKind::Int32>(3))),
       "[[1, 2], 3]"},
  };
  for (const auto& c : cases) EXPECT_EQ(display_value(c.value), c.text) << debug_value(c.value);
}

TEST(DisplayValueTest, JsonAndGeometry) {
  auto json = parse_json_text(R"( {"b": [1, 2.5, "x"], "a": null} )", JsonForm::Text);
  ASSERT_TRUE(json.ok());
  // JSON is written compactly, and the object keys keep their input order, b before a.
  EXPECT_EQ(display_value(Value::make<ValueKind::Json>(std::move(json).value())),
            R"({"b":[1,2.5,"x"],"a":null})");
  EXPECT_EQ(display_value(Value::make<ValueKind::Geometry>(GeometryValue{Geometry{Point{{1, 2}}}})),
            R"({"type":"Point","coordinates":[1.0,2.0]})");
}

// An id with high bits shows a nonzero partition and type. A negative combined_ts yields a
// negative _ts. A path with no steps is its first line alone.
TEST(DisplayValueTest, GraphElements) {
  const DisplayCase cases[] = {
      {Value::make<ValueKind::VertexKey>(VertexKey{10827779404105527353u}),
       "id: 10827779404105527353, partition_id: 17, type_id: 300"},
      {Value::make<ValueKind::Vertex>(Vertex{VertexKey{5}, {}}),
       "vid: [id: 5, partition_id: 0, type_id: 0], properties: []"},
      {Value::make<ValueKind::EdgeKey>(EdgeKey{VertexKey{1}, VertexKey{2}, 703687441777640}),
       "src: [id: 1, partition_id: 0, type_id: 0], dest: [id: 2, partition_id: 0, type_id: 0], "
       "type_id: 5, _ts: 1000"},
      {Value::make<ValueKind::Edge>(
           Edge{EdgeKey{VertexKey{1}, VertexKey{2}, -9222668349412998168},
                values_of(Value::make<ValueKind::Int32>(1), Value::make<ValueKind::String>("x"))}),
       "eid: [src: [id: 1, partition_id: 0, type_id: 0], dest: [id: 2, partition_id: 0, type_id: "
       "0], type_id: 5, _ts: -1000], properties: [1, x]"},
      {Value::make<ValueKind::Path>(two_step_path()),
       "    vertex id: 1, partition_id: 0, type_id: 0\n"
       "->  Edge   src: [id: 1, partition_id: 0, type_id: 0], dest: [id: 2, partition_id: 0, "
       "type_id: 0], type_id: 7, _ts: 123\n"
       "->  Vertex id: 2, partition_id: 0, type_id: 0"},
      {Value::make<ValueKind::Path>(Path{VertexKey{3}, {}}),
       "    vertex id: 3, partition_id: 0, type_id: 0"},
      {Value::make<ValueKind::PathWithProperty>(PathWithProperty{
           Path{VertexKey{3}, {}},
           values_of(Value::make<ValueKind::Int32>(1), Value::make<ValueKind::Int32>(2))}),
       "PathWithProperty: [\npath: [\n    vertex id: 3, partition_id: 0, type_id: 0\n], \n "
       "properties: 1, 2\n]"},
  };
  for (const auto& c : cases) EXPECT_EQ(display_value(c.value), c.text) << debug_value(c.value);
}

// Every kind except None prints its kind name with the payload in parentheses. Keyed records show
// as "Name { field: ... }" in field order. Wrappers show as "Name(member)". A default UuidValue
// prints all zeros.
TEST(DebugValueTest, StructuralForms) {
  const DisplayCase cases[] = {
      {Value(), "None"},
      {Value::make<ValueKind::Int64>(5), "Int64(5)"},
      {Value::make<ValueKind::Byte>(7), "Byte(7)"},
      {Value::make<ValueKind::Double>(1.0), "Double(1.0)"},
      {Value::make<ValueKind::String>("abc"), "String(\"abc\")"},
      {Value::make<ValueKind::Vector>(values_of(Value::make<ValueKind::Int32>(1), Value())),
       "Vector([Int32(1), None])"},
      {Value::make<ValueKind::VertexKey>(VertexKey{42}), "VertexKey(VertexKey(42))"},
      {Value::make<ValueKind::EdgeKey>(EdgeKey{VertexKey{1}, VertexKey{2}, 3}),
       "EdgeKey(EdgeKey { src_vertex_key: VertexKey(1), dst_vertex_key: VertexKey(2), "
       "combined_ts: 3 })"},
      {Value::make<ValueKind::Path>(
           Path{VertexKey{1}, {SubPath{EdgeKey{VertexKey{1}, VertexKey{2}, 3}, VertexKey{2}}}}),
       "Path(Path { source_vertex_id: VertexKey(1), sub_paths: [SubPath { eid: EdgeKey { "
       "src_vertex_key: VertexKey(1), dst_vertex_key: VertexKey(2), combined_ts: 3 }, dst_vid: "
       "VertexKey(2) }] })"},
      {Value::make<ValueKind::Vertex>(
           Vertex{VertexKey{5}, values_of(Value::make<ValueKind::Boolean>(true))}),
       "Vertex(Vertex { vid: VertexKey(5), properties: [Boolean(true)] })"},
      {Value::make<ValueKind::Edge>(
           Edge{EdgeKey{VertexKey{1}, VertexKey{2}, -3}, values_of(Value())}),
       "Edge(Edge { edge_id: EdgeKey { src_vertex_key: VertexKey(1), dst_vertex_key: "
       "VertexKey(2), combined_ts: -3 }, properties: [None] })"},
      {Value::make<ValueKind::PathWithProperty>(
           PathWithProperty{Path{VertexKey{4}, {}}, values_of(Value::make<ValueKind::UInt32>(6))}),
       "PathWithProperty(PathWithProperty { path: Path { source_vertex_id: VertexKey(4), "
       "sub_paths: [] }, properties: [UInt32(6)] })"},
      {Value::make<ValueKind::Blob>(BlobValue{InlineBlobValue{{104, 105}}}),
       "Blob(Inline(InlineBlobValue([104, 105])))"},
      {Value::make<ValueKind::Blob>(BlobValue{BlobLocator{7}}),
       "Blob(Locator(BlobLocator { guid: 7 }))"},
      {Value::make<ValueKind::ArrayInt32>(ArrayValue<std::int32_t>{{1, 2}}),
       "ArrayInt32(ArrayValue { vals: [1, 2] })"},
      {Value::make<ValueKind::ArrayF32>(ArrayValue<float>{{0.5f}}),
       "ArrayF32(ArrayValue { vals: [0.5] })"},
      {Value::make<ValueKind::ArrayInt64>(ArrayValue<std::int64_t>{{}}),
       "ArrayInt64(ArrayValue { vals: [] })"},
      {Value::make<ValueKind::ArrayString>(StringArrayValue{{"a"}}),
       "ArrayString(StringArrayValue([\"a\"]))"},
      {Value::make<ValueKind::Binary>(std::vector<std::uint8_t>{0, 255}), "Binary([0, 255])"},
      {Value::make<ValueKind::Timestamp>(-1), "Timestamp(-1)"},
      {Value::make<ValueKind::Uuid>(UuidValue{}),
       "Uuid(UuidValue(00000000-0000-0000-0000-000000000000))"},
      {Value::make<ValueKind::Json>(JsonValue{"1"}), "Json(JsonValue(1))"},
      {Value::make<ValueKind::Geometry>(GeometryValue{Geometry{Point{{1, 2}}}}),
       R"(Geometry(GeometryValue({"type":"Point","coordinates":[1.0,2.0]})))"},
  };
  for (const auto& c : cases) EXPECT_EQ(debug_value(c.value), c.text);
}

// A catalog message's display is the multi-line message debug form, while its debug form is one
// line. The debug form is taken from a clone, so cloning also has to carry the optional fields,
// both None and Some.
TEST(DisplayValueTest, CatalogRecordsShowTheirDebugForms) {
  const Value pair =
      Value::make<ValueKind::VertexTypePair>(VertexTypePairMsg{1, 2, "ok", std::nullopt, "b"});
  EXPECT_EQ(display_value(pair),
            "VertexTypePairMsg {\n    from_id: 1,\n    to_id: 2,\n    status: \"ok\",\n    "
            "from_name: None,\n    to_name: Some(\n        \"b\",\n    ),\n}");
  EXPECT_EQ(debug_value(clone_value(pair)),
            "VertexTypePair(VertexTypePairMsg { from_id: 1, to_id: 2, status: \"ok\", from_name: "
            "None, to_name: Some(\"b\") })");
}

}  // namespace
}  // namespace velmoran
