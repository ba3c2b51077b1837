/*
 * Tests the cell text of every kind of value: scalars, arrays, graph elements, paths and catalog
 * records. It also tests how deep nesting is cut and how writers stop near kCellTextCap. Values
 * are built by oneof index through a small helper, and expected texts are written out in full. The
 * cap tests hand their cases to shared helpers, which check how far past the cap a writer may go
 * and that long texts are moved instead of grown.
 */
#include "common/proto/value_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/proto/message_debug.h"
#include "common/text/row_text_bound.h"
#include "support/stopped_text_test_util.h"

namespace velmoran {
namespace {

// Builds a ValueMsg holding the oneof alternative at index Tag, constructed in place from args, so
// each test names the alternative it wants by its ObjectTag constant.
template <std::size_t Tag, typename... Args>
ValueMsg value(Args&&... args) {
  return ValueMsg{Object(std::in_place_index<Tag>, std::forward<Args>(args)...)};
}

// An edge from vertex 1 labelled "a" to vertex 2 labelled "b", with label "e" and timestamp 5;
// path_a_to_b walks it once.
EidMsg edge_1_to_2() { return EidMsg{VidMsg{1, "a"}, VidMsg{2, "b"}, "e", 5}; }

PathMsg path_a_to_b() {
  return PathMsg{VidMsg{1, "a"}, {SubPathMsg{edge_1_to_2(), VidMsg{2, "b"}}}};
}

TEST(ValueDisplayTest, Scalars) {
  struct Case {
    ValueMsg value;
    const char* expected;
  };
  // Floats and doubles take float_text's display form: shortest digits in plain notation and never
  // an exponent, so 1e20 shows all 21 digits and 1e-7 shows as 0.0000001. 0.1f keeps the float's
  // own shortest digits, -0.0 keeps its sign through signbit, and NaN shows without a sign. The
  // string with an invalid byte comes back with that byte repaired.
  const std::vector<Case> cases = {
      {ValueMsg{}, "None"},
      {value<ObjectTag::ValueBool>(true), "true"},
      {value<ObjectTag::ValueBool>(false), "false"},
      {value<ObjectTag::ValueStr>("a\nb"), "a\nb"},
      {value<ObjectTag::ValueStr>("ab\xff"
                                  "c"),
       "ab\xEF\xBF\xBD"
       "c"},
      {value<ObjectTag::ValueFloat>(3.0f), "3"},
      {value<ObjectTag::ValueFloat>(0.1f), "0.1"},
      {value<ObjectTag::ValueDouble>(2.5), "2.5"},
      {value<ObjectTag::ValueDouble>(1e20), "100000000000000000000"},
      {value<ObjectTag::ValueDouble>(1e-7), "0.0000001"},
      {value<ObjectTag::ValueDouble>(-0.0), "-0"},
      {value<ObjectTag::ValueDouble>(std::numeric_limits<double>::infinity()), "inf"},
      {value<ObjectTag::ValueDouble>(std::nan("")), "NaN"},
      {value<ObjectTag::ValueI32>(-7), "-7"},
      {value<ObjectTag::ValueI64>(std::numeric_limits<std::int64_t>::min()),
       "-9223372036854775808"},
      {value<ObjectTag::ValueU64>(std::numeric_limits<std::uint64_t>::max()),
       "18446744073709551615"},
      {value<ObjectTag::ValueU32>(std::numeric_limits<std::uint32_t>::max()), "4294967295"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_msg_display(c.value), c.expected);
}

TEST(ValueDisplayTest, Arrays) {
  // An array shows its elements joined with ", " and no brackets, so nesting disappears: [[1, 2],
  // None, "x"] reads "1, 2, None, x", and an empty array gives an empty cell.
  ArrayMsg two{{value<ObjectTag::ValueI32>(1), value<ObjectTag::ValueI32>(2)}};
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValueArray>(two)), "1, 2");
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValueArray>(ArrayMsg{})), "");
  ArrayMsg nested{{value<ObjectTag::ValueArray>(two), ValueMsg{}, value<ObjectTag::ValueStr>("x")}};
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValueArray>(nested)), "1, 2, None, x");
  EXPECT_EQ(join_value_msgs(two.value), "1, 2");
  EXPECT_EQ(join_value_msgs({}), "");
}

TEST(ValueDisplayTest, GraphElements) {
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValueVid>(VidMsg{1, "a"})), "id: 1, label: a");
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValueEid>(edge_1_to_2())),
            "src: [id: 1, label: a], dest: [id: 2, label: b], label: e, _ts: 5");
  // A missing end of an eid shows as None inside its brackets, and the negative timestamp is
  // written as it is.
  EXPECT_EQ(eid_msg_display(EidMsg{std::nullopt, std::nullopt, "e", -1}),
            "src: [None], dest: [None], label: e, _ts: -1");
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValueVertex>(VertexMsg{})),
            "vid: [None], properties: []");
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValueVertex>(VertexMsg{
                VidMsg{4, "p"},
                {value<ObjectTag::ValueStr>("x"), value<ObjectTag::ValueI64>(std::int64_t{3})}})),
            "vid: [id: 4, label: p], properties: [x, 3]");
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValueEdge>(
                EdgeMsg{edge_1_to_2(), {value<ObjectTag::ValueBool>(true)}})),
            "eid: [src: [id: 1, label: a], dest: [id: 2, label: b], label: e, _ts: 5], "
            "properties: [true]");
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValueEdge>(EdgeMsg{})),
            "eid: [None], properties: []");
}

TEST(ValueDisplayTest, Paths) {
  // Only a path value adds the "Path: [" frame. path_msg_display gives the bare lines: "    Vertex
  // None" for an empty path and "None" for each missing part of a step.
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValuePath>(path_a_to_b())),
            "Path: [\n"
            "    Vertex id: 1, label: a\n"
            "->  Edge   src: [id: 1, label: a], dest: [id: 2, label: b], label: e, _ts: 5\n"
            "->  Vertex id: 2, label: b\n"
            "]");
  EXPECT_EQ(path_msg_display(PathMsg{}), "    Vertex None");
  EXPECT_EQ(path_msg_display(PathMsg{VidMsg{1, "a"}, {SubPathMsg{}}}),
            "    Vertex id: 1, label: a\n->  Edge   None\n->  Vertex None");
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValuePathWithProperty>(
                PathWithProMsg{PathMsg{VidMsg{1, "a"}, {}}, {value<ObjectTag::ValueI32>(9)}})),
            "PathWithProperty: [\n"
            "path: [\n"
            "    Vertex id: 1, label: a\n"
            "], \n"
            "properties: [9]\n"
            "]");
  // A missing path inside PathWithProMsg becomes "None" between the frame's own line breaks.
  EXPECT_EQ(value_msg_display(value<ObjectTag::ValuePathWithProperty>(PathWithProMsg{})),
            "PathWithProperty: [\npath: [\nNone\n], \nproperties: []\n]");
}

TEST(ValueDisplayTest, CatalogRecordsShowPrettyDebug) {
  // The pretty debug form lists every field on its own line; the unset from_name shows as None,
  // and the set to_name as Some(...) with the text quoted.
  EXPECT_EQ(value_msg_display(
                value<ObjectTag::ValueVertexTypePair>(VertexTypePairMsg{1, 2, "ok", {}, "b"})),
            "VertexTypePairMsg {\n"
            "    from_id: 1,\n"
            "    to_id: 2,\n"
            "    status: \"ok\",\n"
            "    from_name: None,\n"
            "    to_name: Some(\n"
            "        \"b\",\n"
            "    ),\n"
            "}");
  // GraphMsg has more fields than are checked, so only the start of its form is compared; the
  // other schemas are checked only by their type-name line.
  GraphMsg schema;
  schema.graph_name = "g";
  std::string graph = value_msg_display(value<ObjectTag::ValueGraphSchema>(schema));
  EXPECT_TRUE(graph.starts_with("GraphMsg {\n    graph_id: 0,\n    graph_name: \"g\",\n")) << graph;
  EXPECT_TRUE(value_msg_display(value<ObjectTag::ValueVertexSchema>(VertexSchemaMsg{}))
                  .starts_with("VertexSchemaMsg {\n"));
  EXPECT_TRUE(value_msg_display(value<ObjectTag::ValueEdgeSchema>(EdgeSchemaMsg{}))
                  .starts_with("EdgeSchemaMsg {\n"));
  EXPECT_TRUE(value_msg_display(value<ObjectTag::ValueIndexSchema>(IndexSchemaMsg{}))
                  .starts_with("IndexSchemaMsg {\n"));
}

// Wraps inner in `arrays` arrays with the inner value first in each, so the deepest value comes
// first in the text and each level's sibling 2 follows it.
ValueMsg wrapped_in_arrays(ValueMsg inner, int arrays, bool with_sibling) {
  for (int i = 0; i < arrays; ++i) {
    ArrayMsg array;
    array.value.push_back(std::move(inner));
    if (with_sibling) array.value.push_back(value<ObjectTag::ValueI32>(2));
    inner = value<ObjectTag::ValueArray>(std::move(array));
  }
  return inner;
}

// Values and the arrays between them each take a level: 101 levels show (the value and the
// 100 the decoder allows below it); a catalog record that shows prints in full.
TEST(ValueDisplayTest, DeepNestingIsCut) {
  // Trace with a budget of 101: each array is a value plus an array payload, two levels, so arrays
  // 1..50 use 100 levels and the 51st value takes the last one. Its array shows "...", and only
  // the 50 joined arrays add their ", 2".
  std::string expected = "...";
  for (int i = 0; i < 50; ++i) expected += ", 2";
  EXPECT_EQ(value_msg_display(wrapped_in_arrays(value<ObjectTag::ValueI32>(1), 300, true)),
            expected);

  // Fifty arrays use 100 levels and the record's value takes the 101st. The record itself takes
  // none, so it prints whole, while with 51 arrays the innermost array is cut to "..." before the
  // record is reached.
  const ValueMsg pair = value<ObjectTag::ValueVertexTypePair>(VertexTypePairMsg{});
  EXPECT_EQ(value_msg_display(wrapped_in_arrays(pair, 50, false)),
            message_debug(VertexTypePairMsg{}, true));
  EXPECT_EQ(value_msg_display(wrapped_in_arrays(pair, 51, false)), "...");
}

// Lists and catalog records stop once the text passes cell_text_full: a text past it gets
// nothing of them, and a text just short of it no more than the element that passes it.
TEST(ValueDisplayTest, ListsAndRecordsStopPastTheCellTextCap) {
  // A thousand empty properties, a thousand texts of 100 bytes and a thousand path steps make
  // lists far longer than any cap.
  VertexSchemaMsg schema;
  schema.properties.resize(1000);
  ArrayMsg array;
  array.value.assign(1000, value<ObjectTag::ValueStr>(std::string(100, 'p')));
  PathMsg path = path_a_to_b();
  path.sub_paths.assign(1000, path.sub_paths.front());
  struct Case {
    const char* name;
    ValueMsg value;
    std::size_t head;  // written before the list
  };
  const Case cases[] = {
      {"a vertex schema", value<ObjectTag::ValueVertexSchema>(schema), 0},
      {"an array", value<ObjectTag::ValueArray>(array), 0},
      {"a vertex", value<ObjectTag::ValueVertex>(VertexMsg{VidMsg{1, "a"}, array.value}), 40},
      {"a path", value<ObjectTag::ValuePath>(path), 40},
  };
  std::string out;
  for (const Case& c : cases) {
    // Starting one byte past the cap, a list writes none of its elements. Only the head before the
    // list and its closing marks may be added: the vid of a vertex, or a path's frame and first
    // vertex, within 40 bytes.
    out.assign(kCellTextCap + 1, 'x');
    append_value_msg_display(out, c.value);
    EXPECT_LE(out.size(), kCellTextCap + 1 + c.head) << c.name;
    // With ten bytes of room, the first element or step passes the cap and the check before the
    // next one stops the list. The text therefore ends past the cap, but at most 1000 bytes beyond
    // it.
    out.resize(kCellTextCap - 10);
    append_value_msg_display(out, c.value);
    EXPECT_GT(out.size(), kCellTextCap) << c.name;
    EXPECT_LE(out.size(), kCellTextCap + 1000) << c.name;
  }
}

// Values whose texts outgrow what they are made of: a label shown at every vertex and edge,
// repairs and escapes of several bytes for one. Each passes the cap within a text of the
// answer, and the display stops within a few marks past it, not after that text or the texts
// around it.
TEST(ValueDisplayTest, WritersStopWithinAPiecePastTheCellTextCap) {
  // 64 << 10 is 65536 bytes. The path shows this label five times: at its first vertex, at both
  // ends of the edge, as the edge's label and at the last vertex.
  constexpr std::size_t kText = std::size_t{64} << 10;
  const std::string label(kText, 'L');
  const PathMsg path{
      VidMsg{1, label},
      {SubPathMsg{EidMsg{VidMsg{1, label}, VidMsg{2, label}, label, 5}, VidMsg{2, label}}}};
  VertexSchemaMsg schema;
  schema.vertex_type_name.assign(kText, '\x7f');
  ValueMsg nested = value<ObjectTag::ValueStr>(std::string(kText, 's'));
  // Forty vertices, each holding the previous one as its only property, use 81 levels with the
  // text's value, within the budget of 101. The text is therefore reached, and each level still
  // writes its closing "]" after it.
  for (int i = 0; i < 40; ++i) nested = value<ObjectTag::ValueVertex>(VertexMsg{{}, {nested}});
  const testing::CapCase<ValueMsg> cases[] = {
      {"a path showing a label of 64 KiB at each vertex and edge",
       value<ObjectTag::ValuePath>(path), 3 * kText / 2, 100},
      {"a text of 128 KiB", value<ObjectTag::ValueStr>(std::string(2 * kText, 's')), kText / 2, 1},
      {"a text of 64 KiB of FF, three bytes each repaired",
       value<ObjectTag::ValueStr>(std::string(kText, '\xff')), kText / 2, 3},
      {"a vertex schema named by 64 KiB of 7F, six bytes each escaped",
       value<ObjectTag::ValueVertexSchema>(schema), kText / 2, 12},
      {"vertices 40 deep around a text of 64 KiB, closed at each level", nested, kText / 2, 41},
  };
  testing::expect_stops_past_the_cell_text_cap<ValueMsg>(
      cases, [](std::string& out, const ValueMsg& value) { append_value_msg_display(out, value); });
}

// Repairs and escapes write several bytes for one: written into a long text, they look at the
// cap as they go, so that the text moves into the room of a row instead of doubling its buffer.
TEST(ValueDisplayTest, TextsThatExpandMoveALongTextIntoItsRoom) {
  // 4 << 20 is 4 MiB of text; repaired it takes three bytes a byte, and the 2 MiB name escaped
  // takes six.
  constexpr std::size_t kText = std::size_t{4} << 20;
  VertexSchemaMsg schema;
  schema.vertex_type_name.assign(kText / 2, '\x7f');
  const testing::GrowCase<ValueMsg> cases[] = {
      {"a text of 4 MiB of FF, three bytes each repaired",
       value<ObjectTag::ValueStr>(std::string(kText, '\xff'))},
      {"a vertex schema named by 2 MiB of 7F, six bytes each escaped",
       value<ObjectTag::ValueVertexSchema>(schema)},
  };
  testing::expect_long_text_moved_into_its_room<ValueMsg>(
      cases, [](std::string& out, const ValueMsg& value) { append_value_msg_display(out, value); });
}

}  // namespace
}  // namespace velmoran
