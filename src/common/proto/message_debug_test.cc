/*
 * Checks the text that message_debug and value_object_debug give for messages and oneof values, in
 * the plain one-line form (second argument false) and the indented form (true). The plain form
 * writes fields in declaration order as `Name { field: value, ... }`, optional fields as None or
 * Some(...), vectors in brackets and the ValueStr payload as its byte values. The indented form
 * puts each field, list element and Some payload on its own line, four spaces deeper per level,
 * each ending in a comma. The helpers lines and value build the expected texts and the values
 * under test.
 */
#include "common/proto/message_debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velmoran {
namespace {

// Joins the given lines with a newline between each pair and none after the last, which matches
// the indented form: it ends at the closing brace with no newline. An empty list gives the empty
// string.
std::string lines(std::initializer_list<const char*> all) {
  std::string out;
  for (const char* line : all) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

// Wraps an Object in a ValueMsg, moving the variant in so a boxed payload is handed over rather
// than copied through Box's copy constructor.
ValueMsg value(Object object) { return ValueMsg{std::move(object)}; }

TEST(MessageDebugTest, UnsetValue) {
  // A default ValueMsg holds the unset oneof (variant index 0), which prints as None in both
  // forms.
  EXPECT_EQ(message_debug(ValueMsg{}, false), "ValueMsg { object: None }");
  EXPECT_EQ(message_debug(ValueMsg{}, true), lines({"ValueMsg {", "    object: None,", "}"}));
}

TEST(MessageDebugTest, VertexTypePair) {
  // Aggregate order follows the struct: from_id, to_id, status, from_name, to_name, so from_name
  // is absent and to_name is Some("b").
  VertexTypePairMsg pair{1, 2, "ok", std::nullopt, "b"};
  EXPECT_EQ(message_debug(pair, false),
            "VertexTypePairMsg { from_id: 1, to_id: 2, status: \"ok\", from_name: None, "
            "to_name: Some(\"b\") }");
  // In the indented form a Some payload opens its own block: Some( ends the line, the payload sits
  // one level deeper with a comma, and ) closes at the field's level.
  EXPECT_EQ(message_debug(pair, true), lines({
                                           "VertexTypePairMsg {",
                                           "    from_id: 1,",
                                           "    to_id: 2,",
                                           "    status: \"ok\",",
                                           "    from_name: None,",
                                           "    to_name: Some(",
                                           "        \"b\",",
                                           "    ),",
                                           "}",
                                       }));
}

// ValueStr holds protobuf bytes, not checked text, so the expected texts show a list of byte
// values instead of a quoted string: "hi" gives [104, 105] and the empty string gives [].
TEST(MessageDebugTest, ValueStrIsAListOfBytes) {
  EXPECT_EQ(value_object_debug(Object(std::in_place_index<ObjectTag::ValueStr>, "hi"), false),
            "ValueStr([104, 105])");
  EXPECT_EQ(value_object_debug(Object(std::in_place_index<ObjectTag::ValueStr>, ""), false),
            "ValueStr([])");
  // A byte above 127 must print unsigned, 255 and not a negative number, whatever the signedness
  // of char.
  EXPECT_EQ(value_object_debug(Object(std::in_place_index<ObjectTag::ValueStr>, "\xff"), false),
            "ValueStr([255])");
  // Here the number sits four levels below the field: Some, ValueStr, the list, then each byte on
  // its own line with a comma.
  EXPECT_EQ(message_debug(value(Object(std::in_place_index<ObjectTag::ValueStr>, "hi")), true),
            lines({
                "ValueMsg {",
                "    object: Some(",
                "        ValueStr(",
                "            [",
                "                104,",
                "                105,",
                "            ],",
                "        ),",
                "    ),",
                "}",
            }));
}

TEST(MessageDebugTest, EmptyArray) {
  // An empty vector prints as [] on the field's line even in the indented form, with no inner
  // line.
  EXPECT_EQ(message_debug(ArrayMsg{}, false), "ArrayMsg { value: [] }");
  EXPECT_EQ(message_debug(ArrayMsg{}, true), lines({"ArrayMsg {", "    value: [],", "}"}));
}

TEST(MessageDebugTest, ArrayOfValuesPlain) {
  // The middle element is a default ValueMsg, so the list mixes Some and None objects.
  ArrayMsg array{{value(Object(std::in_place_index<ObjectTag::ValueI32>, -3)), ValueMsg{},
                  value(Object(std::in_place_index<ObjectTag::ValueBool>, true))}};
  EXPECT_EQ(message_debug(array, false),
            "ArrayMsg { value: [ValueMsg { object: Some(ValueI32(-3)) }, ValueMsg { object: None "
            "}, ValueMsg { object: Some(ValueBool(true)) }] }");
}

TEST(MessageDebugTest, ScalarVariants) {
  // One oneof case paired with the exact plain text it must print.
  struct Case {
    Object object;
    const char* expected;
  };
  // The expected texts pin down number formatting: integer limits print exactly, a whole double
  // keeps .0 (3.0), 1e16 prints with an exponent, 0.0001 stays plain while 0.00001 gives 1e-5,
  // -0.0 keeps its sign, NaN and negative infinity print as NaN and -inf, and 0.1f prints as 0.1.
  // A default Object, outside any ValueMsg, prints as None.
  const std::vector<Case> cases = {
      {Object(std::in_place_index<ObjectTag::ValueBool>, false), "ValueBool(false)"},
      {Object(std::in_place_index<ObjectTag::ValueI32>, std::numeric_limits<std::int32_t>::min()),
       "ValueI32(-2147483648)"},
      {Object(std::in_place_index<ObjectTag::ValueI64>, std::int64_t{5}), "ValueI64(5)"},
      {Object(std::in_place_index<ObjectTag::ValueU64>, std::numeric_limits<std::uint64_t>::max()),
       "ValueU64(18446744073709551615)"},
      {Object(std::in_place_index<ObjectTag::ValueU32>, std::uint32_t{7}), "ValueU32(7)"},
      {Object(std::in_place_index<ObjectTag::ValueDouble>, 1e16), "ValueDouble(1e16)"},
      {Object(std::in_place_index<ObjectTag::ValueDouble>, 0.0001), "ValueDouble(0.0001)"},
      {Object(std::in_place_index<ObjectTag::ValueDouble>, 0.00001), "ValueDouble(1e-5)"},
      {Object(std::in_place_index<ObjectTag::ValueDouble>, 3.0), "ValueDouble(3.0)"},
      {Object(std::in_place_index<ObjectTag::ValueDouble>, -0.0), "ValueDouble(-0.0)"},
      {Object(std::in_place_index<ObjectTag::ValueDouble>, std::nan("")), "ValueDouble(NaN)"},
      {Object(std::in_place_index<ObjectTag::ValueFloat>, 0.1f), "ValueFloat(0.1)"},
      {Object(std::in_place_index<ObjectTag::ValueFloat>, 1.5e20f), "ValueFloat(1.5e20)"},
      {Object(std::in_place_index<ObjectTag::ValueFloat>, -std::numeric_limits<float>::infinity()),
       "ValueFloat(-inf)"},
      {Object(), "None"},
  };
  // EXPECT_EQ does not stop the test, so every failing case is reported, not just the first.
  for (const Case& c : cases) {
    EXPECT_EQ(value_object_debug(c.object, false), c.expected);
  }
  // Even a scalar variant opens a block in the indented form: the value sits on its own line,
  // indented and with a comma.
  EXPECT_EQ(value_object_debug(Object(std::in_place_index<ObjectTag::ValueDouble>, 2.5), true),
            lines({"ValueDouble(", "    2.5,", ")"}));
}

TEST(MessageDebugTest, TextsAreEscaped) {
  // The label holds a real newline and a double quote.
  VidMsg vid{7, "a\nb\"c"};
  // Strings print quoted, the newline as \n and the quote as \"; the C++ literal doubles each
  // backslash.
  EXPECT_EQ(message_debug(vid, false), "VidMsg { id_int: 7, label: \"a\\nb\\\"c\" }");
  EXPECT_EQ(message_debug(vid, true),
            lines({"VidMsg {", "    id_int: 7,", "    label: \"a\\nb\\\"c\",", "}"}));
}

TEST(MessageDebugTest, OptionalSubMessages) {
  // Fields in order src_vid, dst_vid, label, ts: a present sub-message prints as Some(VidMsg { ...
  // }), the absent one as None.
  EidMsg eid{VidMsg{1, "a"}, std::nullopt, "e", -1};
  EXPECT_EQ(message_debug(eid, false),
            "EidMsg { src_vid: Some(VidMsg { id_int: 1, label: \"a\" }), dst_vid: None, "
            "label: \"e\", ts: -1 }");
  EXPECT_EQ(message_debug(eid, true), lines({
                                          "EidMsg {",
                                          "    src_vid: Some(",
                                          "        VidMsg {",
                                          "            id_int: 1,",
                                          "            label: \"a\",",
                                          "        },",
                                          "    ),",
                                          "    dst_vid: None,",
                                          "    label: \"e\",",
                                          "    ts: -1,",
                                          "}",
                                      }));
}

TEST(MessageDebugTest, PropertyWithDefaultValue) {
  // Only default_value is set; every other field must still print with its zero, false, empty or
  // None value, so no field is skipped for holding its default.
  PropertyMsg property;
  property.default_value = value(Object(std::in_place_index<ObjectTag::ValueI64>, std::int64_t{5}));
  // The number sits five levels deep: default_value's Some, the ValueMsg, object's Some, ValueI64,
  // then the value at twenty spaces.
  EXPECT_EQ(message_debug(property, true), lines({
                                               "PropertyMsg {",
                                               "    property_id: 0,",
                                               "    property_name: \"\",",
                                               "    property_type: \"\",",
                                               "    type_length: 0,",
                                               "    nullable: false,",
                                               "    primary_key: false,",
                                               "    default_value: Some(",
                                               "        ValueMsg {",
                                               "            object: Some(",
                                               "                ValueI64(",
                                               "                    5,",
                                               "                ),",
                                               "            ),",
                                               "        },",
                                               "    ),",
                                               "    index_num: 0,",
                                               "    order: 0,",
                                               "    comment: \"\",",
                                               "    is_unique: false,",
                                               "    is_full_text: false,",
                                               "    v_index_type: None,",
                                               "    is_oid: false,",
                                               "}",
                                           }));
}

TEST(MessageDebugTest, EdgeSchemaPlain) {
  EdgeSchemaMsg edge;
  edge.edge_type_id = 3;
  edge.edge_type_name = "knows";
  // In aggregate order "p" lands in from_name and to_name stays absent.
  edge.vertex_type_pair.push_back({1, 2, "", "p", std::nullopt});
  edge.partition_schema = PartitionSchemaMsg{"hash", "id"};
  edge.temporal_unit = "ms";
  // Every field prints, including temporal_unit and temporal_epoch, which are std::optional
  // scalars and show as Some("ms") and None.
  EXPECT_EQ(message_debug(edge, false),
            "EdgeSchemaMsg { composited_gid: 0, edge_type_id: 3, edge_type_name: \"knows\", "
            "schema_version: 0, data_version: 0, status: \"\", properties: [], vertex_type_pair: "
            "[VertexTypePairMsg { from_id: 1, to_id: 2, status: \"\", from_name: Some(\"p\"), "
            "to_name: None }], partition_schema: Some(PartitionSchemaMsg { method: \"hash\", "
            "column: \"id\" }), temporal: false, comment: \"\", indexes: [], temporal_unit: "
            "Some(\"ms\"), temporal_epoch: None }");
  // Only the end of the long indented form is checked: the last field at four spaces with its
  // comma, then the closing brace with no newline after it; on failure the full text is streamed
  // out.
  std::string pretty = message_debug(edge, true);
  EXPECT_TRUE(pretty.ends_with("\n    temporal_epoch: None,\n}")) << pretty;
}

TEST(MessageDebugTest, IndexSchemaPretty) {
  IndexSchemaMsg index;
  index.index_id = 4;
  // Aggregate order is property_id, property_name, property_path, unique.
  index.properties.push_back({9, "name", "a.b", true});
  index.v_index_type = "hnsw";
  // A repeated message field opens [ on the field's line, each element one level deeper ends in },
  // and ], closes the list at the field's level.
  EXPECT_EQ(message_debug(index, true), lines({
                                            "IndexSchemaMsg {",
                                            "    index_id: 4,",
                                            "    index_name: \"\",",
                                            "    index_type: \"\",",
                                            "    composited_gid: 0,",
                                            "    properties: [",
                                            "        IndexPropertyMsg {",
                                            "            property_id: 9,",
                                            "            property_name: \"name\",",
                                            "            property_path: Some(",
                                            "                \"a.b\",",
                                            "            ),",
                                            "            unique: true,",
                                            "        },",
                                            "    ],",
                                            "    status: \"\",",
                                            "    type_id: 0,",
                                            "    unique: false,",
                                            "    version: 0,",
                                            "    is_fulltext: false,",
                                            "    v_index_type: Some(",
                                            "        \"hnsw\",",
                                            "    ),",
                                            "    is_primary_key: false,",
                                            "}",
                                        }));
}

TEST(MessageDebugTest, GraphElementsPlain) {
  // The default EidMsg still prints every field: both vids as None, an empty label and ts 0.
  PathMsg path{VidMsg{1, "a"}, {SubPathMsg{EidMsg{}, VidMsg{2, "b"}}}};
  EXPECT_EQ(message_debug(path, false),
            "PathMsg { src_vid: Some(VidMsg { id_int: 1, label: \"a\" }), sub_paths: [SubPathMsg "
            "{ eid: Some(EidMsg { src_vid: None, dst_vid: None, label: \"\", ts: 0 }), dst_vid: "
            "Some(VidMsg { id_int: 2, label: \"b\" }) }] }");
  // vid is absent and the single property holds a ValueU32.
  VertexMsg vertex{std::nullopt, {value(Object(std::in_place_index<ObjectTag::ValueU32>, 1u))}};
  EXPECT_EQ(message_debug(vertex, false),
            "VertexMsg { vid: None, properties: [ValueMsg { object: Some(ValueU32(1)) }] }");
  EXPECT_EQ(message_debug(EdgeMsg{}, false), "EdgeMsg { eid: None, properties: [] }");
  EXPECT_EQ(message_debug(PathWithProMsg{}, false),
            "PathWithProMsg { path: None, properties: [] }");
}

TEST(MessageDebugTest, MessageVariantsNest) {
  GraphMsg schema;
  schema.graph_id = 1;
  schema.version = -2;
  // The message payload is boxed in the Object; the variant's name wraps the message's own text in
  // parentheses.
  Object graph(std::in_place_index<ObjectTag::ValueGraphSchema>, schema);
  EXPECT_EQ(value_object_debug(graph, false),
            "ValueGraphSchema(GraphMsg { graph_id: 1, graph_name: \"\", charset_name: \"\", "
            "collate_name: \"\", comment: \"\", create_time: 0, partition_number: 0, "
            "replica_number: 0, status: \"\", version: -2 })");
  Object vid(std::in_place_index<ObjectTag::ValueVid>, VidMsg{3, "x"});
  // The boxed VidMsg sits one level inside ValueVid( and its fields two levels in.
  EXPECT_EQ(value_object_debug(vid, true), lines({"ValueVid(", "    VidMsg {", "        id_int: 3,",
                                                  "        label: \"x\",", "    },", ")"}));
}

// Every level prints, however deep the message nests.
TEST(MessageDebugTest, DeepNestingPrintsInFull) {
  // Each pass moves the previous value into a fresh array as its only element and wraps that in a
  // new ValueMsg, so after 300 passes a default ValueMsg lies 300 arrays down and prints as None.
  ValueMsg deep;
  for (int i = 0; i < 300; ++i) {
    ArrayMsg array;
    array.value.push_back(std::move(deep));
    deep = value(Object(std::in_place_index<ObjectTag::ValueArray>, std::move(array)));
  }
  // The text each level opens; the matching closing is appended once per level after the innermost
  // value.
  const std::string open = "ValueMsg { object: Some(ValueArray(ArrayMsg { value: [";
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += open;
  expected += "ValueMsg { object: None }";
  for (int i = 0; i < 300; ++i) expected += "] })) }";
  // With EXPECT_TRUE a failure reports the expression, not two texts of several kilobytes.
  EXPECT_TRUE(message_debug(deep, false) == expected);
}

}  // namespace
}  // namespace velmoran
