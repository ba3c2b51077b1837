/*
 * Checks the cell texts against fixed expectations. Labels come from a SchemaLabels keyed by type
 * id and vertex or edge kind, and edge stamps are shifted by their label's epoch. Paths are
 * compared with display_value to show what labelling changes, and properties are checked to keep
 * their display form. The later tests build very long inputs, such as labels of 500 bytes or 64
 * KiB, 4 MiB blobs and deeply nested vectors. They check that appending stops soon after
 * kCellTextCap and that expanding texts grow by steps. The shared checks come from
 * stopped_text_test_util.
 */
#include "common/data_type/value_cell.h"

#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>

#include "common/data_type/array_value.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/geometry.h"
#include "common/data_type/json_value.h"
#include "common/data_type/value_text.h"
#include "common/proto/messages.h"
#include "common/text/row_text_bound.h"
#include "support/stopped_text_test_util.h"

namespace velmoran {
namespace {

// `count` times `unit`.
std::string repeated(std::size_t count, std::string_view unit) {
  std::string text;
  // Reserving count * unit.size() up front lets the appends of 64 KiB or 4 MiB texts run without
  // reallocating. A count of 0 gives an empty string.
  text.reserve(count * unit.size());
  for (std::size_t i = 0; i < count; ++i) text.append(unit);
  return text;
}

// A JSON string of `count` characters, each written as `unit`: a document's compact text.
// `text` between `open` and `close`, appended in place: GCC 12 warns (-Wrestrict) of the copy
// that "[" + a long temporary inlines, where none overlaps.
std::string enclosed(char open, std::string_view text, char close) {
  std::string enclosed(1, open);
  enclosed.append(text);
  enclosed.push_back(close);
  return enclosed;
}

std::string quoted(std::size_t count, std::string_view unit) {
  return enclosed('"', repeated(count, unit), '"');
}

std::string bracketed(std::string_view items) { return enclosed('[', items, ']'); }

constexpr std::uint64_t kPersonKey = 10827779404105527353u;  // type 300, partition 17
constexpr std::int64_t kKnowsTs = 2309783658887643259;       // type 7, time stamp 123

// Vertex type 300 is "person" with epoch 0, and edge type 7 is "knows" with epoch 1000. The bool
// in the key picks the vertex (true) or edge (false) namespace.
SchemaLabels person_and_knows() {
  SchemaLabels labels;
  labels.insert({300, true}, {"person", 0});
  labels.insert({7, false}, {"knows", 1000});
  return labels;
}

template <typename... Values>
std::vector<Value> values_of(Values&&... values) {
  std::vector<Value> list;
  (list.push_back(std::forward<Values>(values)), ...);
  return list;
}

// The endpoint keys 1 and 2 have type 0, which person_and_knows leaves unlabelled, so both show
// "None".
const EdgeKey kKnowsEdge{VertexKey{1}, VertexKey{2}, kKnowsTs};

// The source is the labelled person key, with one step over kKnowsEdge to vertex 2.
Path one_step_path() { return Path{VertexKey{kPersonKey}, {SubPath{kKnowsEdge, VertexKey{2}}}}; }

TEST(ValueCellTest, VertexLabels) {
  EXPECT_EQ(vertex_label_text(VertexKey{kPersonKey}, person_and_knows()),
            "_oid: 10827779404105527353, label: person");
  // The same key with an empty SchemaLabels falls back to "None".
  EXPECT_EQ(vertex_label_text(VertexKey{kPersonKey}, SchemaLabels()),
            "_oid: 10827779404105527353, label: None");
}

TEST(ValueCellTest, EdgeKeyLabelAndEpoch) {
  // The stored stamp 123 plus the "knows" epoch 1000 shows as 1123.
  EXPECT_EQ(labelled_edge_key_text(kKnowsEdge, person_and_knows()),
            "src: [_oid: 1, label: None], dest: [_oid: 2, label: None], label: knows, _ts: 1123");
  EXPECT_EQ(labelled_edge_key_text(kKnowsEdge, SchemaLabels()),
            "src: [_oid: 1, label: None], dest: [_oid: 2, label: None], label: None, _ts: 123");
  // Type 7 here is labelled only as a vertex type. The edge lookup uses the edge namespace,
  // misses, and leaves the stamp at 123.
  SchemaLabels vertex_seven;
  vertex_seven.insert({7, true}, {"city", 5});
  EXPECT_EQ(labelled_edge_key_text(kKnowsEdge, vertex_seven),
            "src: [_oid: 1, label: None], dest: [_oid: 2, label: None], label: None, _ts: 123");
}

TEST(ValueCellTest, LaterEntryReplacesEarlier) {
  SchemaLabels labels;
  const ClientSchemaInfo schemas[] = {
      {7, SchemaKind::Edge, "old", {}, {}, 1},
      {7, SchemaKind::Edge, "knows", {}, {}, 2},
      {7, SchemaKind::Vertex, "city", {0}, {}, 0},
  };
  // The kind of each schema decides the namespace. The second edge entry for 7 replaces the first,
  // and the vertex entry for 7 is kept apart, giving size 2.
  labels.insert_schemas(schemas);
  EXPECT_EQ(labels.size(), 2u);
  EXPECT_EQ(*labels.find(7, false), (SchemaLabel{"knows", 2}));
  EXPECT_EQ(*labels.find(7, true), (SchemaLabel{"city", 0}));
  EXPECT_EQ(labels.find(8, true), nullptr);
}

TEST(ValueCellTest, PathFrames) {
  const SchemaLabels labels = person_and_knows();
  const Value path = Value::make<ValueKind::Path>(one_step_path());
  EXPECT_EQ(value_cell_text(path, labels),
            "Path: [\n"
            "    Vertex _oid: 10827779404105527353, label: person\n"
            "->  Edge   src: [_oid: 1, label: None], dest: [_oid: 2, label: None], label: knows, "
            "_ts: 1123\n"
            "->  Vertex _oid: 2, label: None\n"
            "]");
  // The display form shows partition and type ids and the raw stamp 123, with no labels and no
  // "Path: [" frame.
  EXPECT_EQ(display_value(path),
            "    vertex id: 10827779404105527353, partition_id: 17, type_id: 300\n"
            "->  Edge   src: [id: 1, partition_id: 0, type_id: 0], dest: [id: 2, partition_id: 0, "
            "type_id: 0], type_id: 7, _ts: 123\n"
            "->  Vertex id: 2, partition_id: 0, type_id: 0");

  // With no sub-paths only the source vertex is written, and the properties are joined by ", ".
  const Value with_properties = Value::make<ValueKind::PathWithProperty>(PathWithProperty{
      Path{VertexKey{1}, {}},
      values_of(Value::make<ValueKind::Int32>(1), Value::make<ValueKind::String>("a"))});
  EXPECT_EQ(value_cell_text(with_properties, labels),
            "PathWithProperty: [\npath: [\nPath: [\n    Vertex _oid: 1, label: None\n]\n], \n "
            "properties: 1, a\n]");
}

TEST(ValueCellTest, PropertiesKeepTheirDisplayForm) {
  const SchemaLabels labels = person_and_knows();
  const Value vertex = Value::make<ValueKind::Vertex>(Vertex{
      VertexKey{kPersonKey}, values_of(Value::make<ValueKind::VertexKey>(VertexKey{kPersonKey}))});
  // The property holds the same key as the vertex id, yet it keeps the display form while the id
  // shows the label.
  EXPECT_EQ(value_cell_text(vertex, labels),
            "vid: [_oid: 10827779404105527353, label: person], properties: [id: "
            "10827779404105527353, partition_id: 17, type_id: 300]");
  const Value edge = Value::make<ValueKind::Edge>(
      Edge{kKnowsEdge, values_of(Value::make<ValueKind::EdgeKey>(kKnowsEdge))});
  EXPECT_EQ(value_cell_text(edge, labels),
            "eid: [src: [_oid: 1, label: None], dest: [_oid: 2, label: None], label: knows, _ts: "
            "1123], properties: [src: [id: 1, partition_id: 0, type_id: 0], dest: [id: 2, "
            "partition_id: 0, type_id: 0], type_id: 7, _ts: 123]");
}

TEST(ValueCellTest, VectorsLabelTheirElements) {
  const SchemaLabels labels = person_and_knows();
  const Value vector = Value::make<ValueKind::Vector>(
      values_of(Value::make<ValueKind::VertexKey>(VertexKey{1}), Value::make<ValueKind::Int32>(2),
                Value::make<ValueKind::Vector>(
                    values_of(Value::make<ValueKind::VertexKey>(VertexKey{kPersonKey})))));
  // The inner vector goes back through append_value_cell_text, so its key is labelled too.
  EXPECT_EQ(value_cell_text(vector, labels),
            "[_oid: 1, label: None, 2, [_oid: 10827779404105527353, label: person]]");
}

TEST(ValueCellTest, BlobsAndOtherKinds) {
  const SchemaLabels labels;
  EXPECT_EQ(
      value_cell_text(Value::make<ValueKind::Blob>(BlobValue{InlineBlobValue{{104, 105}}}), labels),
      "hi");
  EXPECT_EQ(value_cell_text(
                Value::make<ValueKind::Blob>(BlobValue{InlineBlobValue{{104, 0xff, 105}}}), labels),
            "h\xef\xbf\xbdi");
  EXPECT_EQ(value_cell_text(Value::make<ValueKind::Blob>(BlobValue{BlobLocator{7}}), labels),
            "Locator(BlobLocator { guid: 7 })");
  // Text and Timestamp are not special-cased, so they take the display form.
  EXPECT_EQ(value_cell_text(Value::make<ValueKind::Text>("t"), labels), "t");
  EXPECT_EQ(value_cell_text(Value::make<ValueKind::Timestamp>(-1), labels),
            "1969-12-31 23:59:59.999");
}

// Lists stop once the text passes cell_text_full, each key showing a label far longer than
// itself: a text past it gets nothing of them, and a text just short of it no more than the
// element that passes it.
TEST(ValueCellTest, ListsStopPastTheCellTextCap) {
  SchemaLabels labels;
  // A 500-byte label makes each key's text far longer than the key itself.
  labels.insert({300, true}, {std::string(500, 'L'), 0});
  const auto keys = [] {
    std::vector<Value> list;
    for (int i = 0; i < 1000; ++i) list.push_back(Value::make<ValueKind::VertexKey>(kPersonKey));
    return list;
  };
  Path path = one_step_path();
  // The path gets 1000 copies of the single step.
  path.sub_paths.assign(1000, path.sub_paths.front());
  VertexSchemaMsg schema;
  schema.properties.resize(1000);
  struct Case {
    const char* name;
    Value value;
    std::size_t head;  // written around the list
  };
  const Case cases[] = {
      {"vertex keys", Value::make<ValueKind::Vector>(keys()), 2},
      {"a path", Value::make<ValueKind::Path>(path), 600},
      {"a vertex", Value::make<ValueKind::Vertex>(Vertex{VertexKey{kPersonKey}, keys()}), 600},
      {"a vertex schema", Value::make<ValueKind::VertexSchema>(schema), 0},
  };
  std::string out;
  for (const Case& c : cases) {
    // Starting past the cap, each value may add only its head around the list, for example "[" and
    // "]" for the vector.
    out.assign(kCellTextCap + 1, 'x');
    append_value_cell_text(out, c.value, labels);
    EXPECT_LE(out.size(), kCellTextCap + 1 + c.head) << c.name;
    // Starting 10 bytes short, the text must pass the cap. It must also stay within 2000 bytes of
    // it, which allows about one labelled element.
    out.resize(kCellTextCap - 10);
    append_value_cell_text(out, c.value, labels);
    EXPECT_GT(out.size(), kCellTextCap) << c.name;
    EXPECT_LE(out.size(), kCellTextCap + 2000) << c.name;
  }
}

// Values whose texts outgrow what they are made of: a label shown at every vertex and edge,
// escapes and repairs of several bytes for one, documents and geometries of short items,
// digits. Each passes the cap within a text of the answer, and its writer stops within a few
// marks past it, not after that text or the texts around it.
TEST(ValueCellTest, WritersStopWithinAPiecePastTheCellTextCap) {
  // kText is 65536 bytes.
  constexpr std::size_t kText = std::size_t{64} << 10;
  const std::string label(kText, 'L');
  SchemaLabels labels;
  labels.insert({300, true}, {label, 0});  // the source vertex's type
  labels.insert({0, true}, {label, 0});    // the type of the edge's vertices
  // The edge type is labelled as well, so a one-step path shows a 64 KiB label at the source, at
  // both edge endpoints, at the edge and at the destination.
  labels.insert({7, false}, {label, 0});
  VertexSchemaMsg schema;
  // Each 0x7f byte escapes to six bytes, as the case names state.
  schema.vertex_type_name.assign(kText, '\x7f');
  Value nested = Value::make<ValueKind::String>(std::string(kText, 's'));
  for (int i = 0; i < 1000; ++i) {
    // Each pass makes the previous value the only element of a new vector, giving 1000 levels
    // around the string.
    nested = Value::make<ValueKind::Vector>(values_of(std::move(nested)));
  }
  const testing::CapCase<Value> cases[] = {
      {"a path showing a label of 64 KiB at each vertex and edge",
       Value::make<ValueKind::Path>(one_step_path()), 3 * kText / 2, 100},
      {"a string of 128 KiB", Value::make<ValueKind::String>(std::string(2 * kText, 's')),
       kText / 2, 1},
      {"inline bytes of 64 KiB of FF, three bytes each repaired",
       Value::make<ValueKind::Blob>(
           BlobValue{InlineBlobValue{std::vector<std::uint8_t>(kText, 0xff)}}),
       kText / 2, 3},
      {"a JSON string of 64 KiB of 01, six bytes each escaped",
       Value::make<ValueKind::Json>(JsonValue{quoted(kText, "\\u0001")}), kText / 2, 7},
      {"a JSON array of 32 Ki zeros",
       Value::make<ValueKind::Json>(JsonValue{bracketed(repeated(kText / 2 - 1, "0,") + "0")}),
       kText / 2, 3},
      {"a multipoint of 8 Ki points",
       Value::make<ValueKind::Geometry>(
           GeometryValue{Geometry{MultiPoint{std::vector<Point>(kText / 8, Point{{1.5, -2.5}})}}}),
       kText / 2, 40},
      {"a decimal of 60,206 digits",
       Value::make<ValueKind::BigDecimal>(
           BigDecimalValue{BigDecimal{boost::multiprecision::cpp_int(1) << 200'000, 2}}),
       kText / 2, 2},
      {"a string array of 64 KiB of 7F, six bytes each escaped",
       Value::make<ValueKind::ArrayString>(StringArrayValue{{std::string(kText, '\x7f')}}),
       kText / 2, 12},
      {"a vertex schema named by 64 KiB of 7F, six bytes each escaped",
       Value::make<ValueKind::VertexSchema>(schema), kText / 2, 12},
      {"a vector 1,000 deep around a string of 64 KiB, closed at each level", std::move(nested),
       kText / 2, 1001},
  };
  // The helper runs each case through this lambda, which appends the cell text to the string it is
  // given.
  testing::expect_stops_past_the_cell_text_cap<Value>(
      cases, [&labels](std::string& out, const Value& value) {
        append_value_cell_text(out, value, labels);
      });
  // The largest per-case number, 1001 (one close per nesting level, plus one), must stay below
  // kCellTextStopSlack, and this is checked at compile time.
  static_assert(1001 < kCellTextStopSlack);
}

// Repairs and escapes write several bytes for one: written into a long text, they look at the
// cap as they go, and a JSON document's text, appended whole, takes its step before, so that
// the text grows by steps (long_text_room) instead of doubling its buffer.
TEST(ValueCellTest, TextsThatExpandMoveALongTextIntoItsRoom) {
  // kText is 4 MiB.
  constexpr std::size_t kText = std::size_t{4} << 20;
  VertexSchemaMsg schema;
  // A name of 2 MiB of 0x7f escapes to about 12 MiB.
  schema.vertex_type_name.assign(kText / 2, '\x7f');
  const testing::GrowCase<Value> cases[] = {
      {"inline bytes of 4 MiB of FF, three bytes each repaired",
       Value::make<ValueKind::Blob>(
           BlobValue{InlineBlobValue{std::vector<std::uint8_t>(kText, 0xff)}})},
      {"a string array of 2 MiB of 7F, six bytes each escaped",
       Value::make<ValueKind::ArrayString>(StringArrayValue{{std::string(kText / 2, '\x7f')}})},
      {"a vertex schema named by 2 MiB of 7F, six bytes each escaped",
       Value::make<ValueKind::VertexSchema>(schema)},
      {"a JSON string of 2 MiB of 01, six bytes each escaped",
       Value::make<ValueKind::Json>(JsonValue{quoted(kText / 2, "\\u0001")})},
  };
  const SchemaLabels labels;
  // The helper runs each case through the lambda and checks that the long text grows by
  // long_text_room steps.
  testing::expect_long_text_moved_into_its_room<Value>(
      cases, [&labels](std::string& out, const Value& value) {
        append_value_cell_text(out, value, labels);
      });
}

}  // namespace
}  // namespace velmoran
