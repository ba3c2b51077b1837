/*
 * Tests the Value reader through decode_json_text. Each check compares the debug form of the
 * decoded value, or the error written as its message with line and column, against an expected
 * string. The case tables run under both the text and bytes input forms. Together they cover the
 * one-member envelope, scalar payloads, lists and the nesting limit, the rules of records, blobs
 * and geometries, the Json payload, UTF-8 checks on byte input, and every decode target.
 */
#include "common/data_type/json/json_value_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/data_type/big_decimal.h"
#include "common/data_type/json/json_decode.h"
#include "common/data_type/json_value.h"
#include "common/data_type/value_text.h"

namespace velmoran {
namespace {

// Each case table runs once per form, so text and bytes input must give identical results,
// positions included.
constexpr JsonForm kForms[] = {JsonForm::Text, JsonForm::Bytes};

// The debug form of the value a whole text decodes to, or the error's written form.
std::string decode(std::string_view text, JsonForm form = JsonForm::Text) {
  // Decodes the whole text, so trailing input fails here too. Errors are rendered as
  // Error("message", line: L, column: C).
  const JsonResult<Value> value = decode_json_text<Value>(text, form);
  return value.ok() ? debug_value(*value) : json_error_written(value.error());
}

struct Case {
  std::string_view input;
  std::string_view expected;
};

// The input is streamed on a mismatch, so the failing case can be found among many.
void expect_cases(std::span<const Case> cases) {
  for (const JsonForm form : kForms) {
    for (const Case& c : cases) EXPECT_EQ(decode(c.input, form), c.expected) << c.input;
  }
}

TEST(JsonValueReader, TheEnvelope) {
  const Case cases[] = {
      {R"("None")", "None"},
      {R"({"None": null})", "None"},
      {R"( { "None" : null } )", "None"},
      {R"({"None": 0})",
       R"(Error("invalid type: integer `0`, expected unit", line: 1, column: 10))"},
      {R"({"None": nul})", R"(Error("expected ident", line: 1, column: 13))"},
      {R"({"None": nulL})", R"(Error("expected ident", line: 1, column: 13))"},
      {R"("Int64")",
       R"(Error("invalid type: unit variant, expected newtype variant", line: 0, column: 0))"},
      {R"({"int64": 5})",
       R"(Error("unknown variant `int64`, expected one of `None`, `Byte`, `Boolean`, `Int64`, )"
       R"(`Int32`, `UInt64`, `UInt32`, `Float`, `Double`, `String`, `Vector`, `VertexKey`, )"
       R"(`Vertex`, `EdgeKey`, `Edge`, `Path`, `PathWithProperty`, `Text`, `Uuid`, `Blob`, )"
       R"(`Timestamp`, `Binary`, `Date`, `Time`, `DateTime`, `Json`, `Geometry`, `ArrayF32`, )"
       R"(`ArrayInt32`, `ArrayInt64`, `ArrayString`, `GraphSchema`, `VertexSchema`, `EdgeSchema`, )"
       R"(`IndexSchema`, `VertexTypePair`, `BigDecimal`", line: 1, column: 8))"},
      {"5", R"(Error("expected value", line: 1, column: 1))"},
      {"[]", R"(Error("expected value", line: 1, column: 1))"},
      {"{}", R"(Error("expected value", line: 1, column: 2))"},
      {"", R"(Error("EOF while parsing a value", line: 1, column: 0))"},
      {R"({"Int64": 5, "Int32": 6})", R"(Error("expected value", line: 1, column: 12))"},
      {R"({"Int64": 5)", R"(Error("EOF while parsing an object", line: 1, column: 11))"},
      {R"({"Int64" 5})", R"(Error("expected `:`", line: 1, column: 10))"},
      {R"({7: 5})",
       R"(Error("invalid type: integer `7`, expected variant identifier", line: 1, column: 2))"},
      {R"({"Int64": 5} x)", R"(Error("trailing characters", line: 1, column: 14))"},
      {"\f\"None\"", R"(Error("expected value", line: 1, column: 1))"},
  };
  expect_cases(cases);
}

TEST(JsonValueReader, ScalarPayloads) {
  // Integer kinds refuse floats and strings, and each width checks its range. For example, 256
  // fails for u8, -2147483649 fails for i32, and -1 fails for u32. Float turns 1e39 into inf, but
  // Double fails on 1e400 with "number out of range". "-0" keeps its sign. UUIDs in the simple
  // uppercase form and the urn form print as lowercase hyphenated text. A BigDecimal in exponent
  // form prints scaled: "-1.5e3" gives -1500.
  const Case cases[] = {
      {R"({"Int64": 5})", "Int64(5)"},
      {R"({"Int64": 5.0})",
       R"(Error("invalid type: floating point `5.0`, expected i64", line: 1, column: 13))"},
      {R"({"Int64": "5"})",
       R"(Error("invalid type: string \"5\", expected i64", line: 1, column: 13))"},
      {R"({"Byte": 255})", "Byte(255)"},
      {R"({"Byte": 256})",
       R"(Error("invalid value: integer `256`, expected u8", line: 1, column: 12))"},
      {R"({"Boolean": true})", "Boolean(true)"},
      {R"({"Int32": -2147483649})",
       R"(Error("invalid value: integer `-2147483649`, expected i32", line: 1, column: 21))"},
      {R"({"UInt64": 18446744073709551615})", "UInt64(18446744073709551615)"},
      {R"({"UInt32": -1})",
       R"(Error("invalid value: integer `-1`, expected u32", line: 1, column: 13))"},
      {R"({"Float": 2})", "Float(2.0)"},
      {R"({"Float": 1e39})", "Float(inf)"},
      {R"({"Double": -0})", "Double(-0.0)"},
      {R"({"Double": 1e400})", R"(Error("number out of range", line: 1, column: 16))"},
      {R"({"Timestamp": -1})", "Timestamp(-1)"},
      {R"({"Timestamp": 1.0})",
       R"(Error("invalid type: floating point `1.0`, expected i64", line: 1, column: 17))"},
      {R"({"VertexKey": 7})", "VertexKey(VertexKey(7))"},
      {R"({"String": "a\nb"})", R"(String("a\nb"))"},
      {R"({"Text": ""})", R"(Text(""))"},
      {R"({"Text": null})",
       R"(Error("invalid type: null, expected a string", line: 1, column: 13))"},
      {R"({"Binary": [104, 105]})", "Binary([104, 105])"},
      {R"({"Binary": "hi"})",
       R"(Error("invalid type: string \"hi\", expected a sequence", line: 1, column: 15))"},
      {R"({"Uuid": "67e55044-10b1-426f-9247-bb680e5fe0c8"})",
       R"(Uuid(UuidValue(67e55044-10b1-426f-9247-bb680e5fe0c8)))"},
      {R"({"Uuid": "67E5504410B1426F9247BB680E5FE0C8"})",
       R"(Uuid(UuidValue(67e55044-10b1-426f-9247-bb680e5fe0c8)))"},
      {R"({"Uuid": "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"})",
       R"(Uuid(UuidValue(67e55044-10b1-426f-9247-bb680e5fe0c8)))"},
      {R"({"Uuid": "67e55044-10b1-426f-9247-bb680e5fe0c"})",
       R"(Error("invalid value: string \"67e55044-10b1-426f-9247-bb680e5fe0c\", expected a UUID )"
       R"(text", line: 1, column: 46))"},
      {R"({"BigDecimal": "1.50"})", R"(BigDecimal(BigDecimalValue(1.50)))"},
      {R"({"BigDecimal": "-1.5e3"})", R"(BigDecimal(BigDecimalValue(-1500)))"},
      {R"({"BigDecimal": 1.5})",
       R"(Error("invalid type: floating point `1.5`, expected a number or formatted decimal )"
       R"(string", line: 1, column: 18))"},
      {R"({"BigDecimal": ""})", R"(Error("invalid decimal number: \"\"", line: 1, column: 17))"},
  };
  expect_cases(cases);
  // "1.50" keeps its trailing zero: scale 2 and unscaled 150, since 150 × 10^-2 = 1.50.
  const JsonResult<Value> decimal =
      decode_json_text<Value>(R"({"BigDecimal": "1.50"})", JsonForm::Text);
  ASSERT_TRUE(decimal.ok());
  EXPECT_EQ(decimal->get<ValueKind::BigDecimal>().decimal.scale, 2);
  EXPECT_EQ(decimal->get<ValueKind::BigDecimal>().decimal.unscaled, 150);
}

TEST(JsonValueReader, ListsAndNesting) {
  // Vector elements are whole tagged values, so a bare 1 fails at column 13. ArrayString must be a
  // bare array. The numeric arrays are one-field records: {"vals": [...]} or [[...]]. In ArrayF32,
  // integers are taken as floats, 16777217 rounds to 16777216 (2^24) in single precision, and 1e39
  // becomes inf. An unknown field is skipped, nested contents and all. A second element in the
  // array form is trailing input, because the record has one field.
  const Case cases[] = {
      {R"({"Vector": [{"Int32": 1}, "None", {"Vector": []}]})",
       "Vector([Int32(1), None, Vector([])])"},
      {R"({"Vector": [1]})", R"(Error("expected value", line: 1, column: 13))"},
      {R"({"Vector": ["Int32"]})",
       R"(Error("invalid type: unit variant, expected newtype variant", line: 1, column: 20))"},
      {R"({"Vector": null})",
       R"(Error("invalid type: null, expected a sequence", line: 1, column: 15))"},
      {R"({"ArrayString": ["a", "b"]})", R"(ArrayString(StringArrayValue(["a", "b"])))"},
      {R"({"ArrayString": {"vals": ["a"]}})",
       R"(Error("invalid type: map, expected a sequence", line: 1, column: 16))"},
      {R"({"ArrayF32": {"vals": [1, -2, 2.5, 1e2, 16777217, -0, 1e39]}})",
       "ArrayF32(ArrayValue { vals: [1.0, -2.0, 2.5, 100.0, 16777216.0, -0.0, inf] })"},
      {R"({"ArrayInt32": [[2147483647, -2147483648]]})",
       "ArrayInt32(ArrayValue { vals: [2147483647, -2147483648] })"},
      {R"({"ArrayInt32": [[2147483648]]})",
       R"(Error("invalid value: integer `2147483648`, expected i32", line: 1, column: 27))"},
      {R"({"ArrayInt64": {"label": [1, {"guid": null}], "vals": [3]}})",
       "ArrayInt64(ArrayValue { vals: [3] })"},
      {R"({"ArrayInt64": [1]})",
       R"(Error("invalid type: integer `1`, expected a sequence", line: 1, column: 17))"},
      {R"({"ArrayInt64": {}})", R"(Error("missing field `vals`", line: 1, column: 17))"},
      {R"({"ArrayInt64": [[1], [2]]})", R"(Error("trailing characters", line: 1, column: 22))"},
  };
  expect_cases(cases);
}

// Wraps "None" in `depth` Vectors. Depth 2 gives {"Vector": [{"Vector": ["None"]}]}.
std::string nested_vectors(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"Vector": [)";
  text += R"("None")";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

// Each Vector opens an object and an array: 63 of them hold 126 levels, and the 64th opens
// the 127th and 128th.
TEST(JsonValueReader, SixtyThreeNestedVectorsDecode) {
  EXPECT_TRUE(decode_json_text<Value>(nested_vectors(63), JsonForm::Text).ok());
  std::string deepest = nested_vectors(63);
  // The innermost object adds one level to the 126, so 127 levels still decode, here from bytes.
  deepest.replace(deepest.find(R"("None")"), 6, R"({"Int32": 1})");
  EXPECT_TRUE(decode_json_text<Value>(deepest, JsonForm::Bytes).ok());
  const std::string too_deep = nested_vectors(64);
  // The column equals the 0-based offset of "None". That is the 1-based column of the '[' just
  // before it, which opens the 128th level.
  EXPECT_EQ(decode(too_deep),
            fmt::format(R"(Error("recursion limit exceeded", line: 1, column: {}))",
                        too_deep.find(R"("None")")));
}

TEST(JsonValueReader, GraphElementPayloadsAndRecords) {
  const Case cases[] = {
      {R"({"Vertex": {"vid": 7, "properties": [{"Int32": 1}]}})",
       "Vertex(Vertex { vid: VertexKey(7), properties: [Int32(1)] })"},
      {R"({"Vertex": {"label": {"a": [1, {"b": null}]}, "vid": 7, "properties": []}})",
       "Vertex(Vertex { vid: VertexKey(7), properties: [] })"},
      {R"({"EdgeKey": [1, 2, 3]})",
       "EdgeKey(EdgeKey { src_vertex_key: VertexKey(1), dst_vertex_key: VertexKey(2), combined_ts: "
       "3 })"},
      {R"({"Edge": [[1, 2, 3], []]})",
       "Edge(Edge { edge_id: EdgeKey { src_vertex_key: VertexKey(1), dst_vertex_key: VertexKey(2), "
       "combined_ts: 3 }, properties: [] })"},
      {R"({"Path": {"source_vertex_id": 5, "sub_paths": []}})",
       "Path(Path { source_vertex_id: VertexKey(5), sub_paths: [] })"},
      {R"({"PathWithProperty": [[5, [[[1, 2, 3], 9]]], []]})",
       "PathWithProperty(PathWithProperty { path: Path { source_vertex_id: VertexKey(5), "
       "sub_paths: [SubPath { eid: EdgeKey { src_vertex_key: VertexKey(1), dst_vertex_key: "
       "VertexKey(2), combined_ts: 3 }, dst_vid: VertexKey(9) }] }, properties: [] })"},
      {R"({"Vertex": {}})", R"(Error("missing field `vid`", line: 1, column: 13))"},
      {R"({"Vertex": {"properties": []}})", R"(Error("missing field `vid`", line: 1, column: 29))"},
      {R"({"Vertex": {"vid": 1}})", R"(Error("missing field `properties`", line: 1, column: 21))"},
      {R"({"Vertex": {"vid": 1, "vid": 2, "properties": []}})",
       R"(Error("duplicate field `vid`", line: 1, column: 27))"},
      {R"({"Vertex": {"Vid": 1, "vid": 2, "properties": []}})",
       "Vertex(Vertex { vid: VertexKey(2), properties: [] })"},
      {R"({"Vertex": {"v\u0069d": 2, "properties": []}})",
       "Vertex(Vertex { vid: VertexKey(2), properties: [] })"},
      {R"({"Vertex": null})",
       R"(Error("invalid type: null, expected struct Vertex", line: 1, column: 15))"},
      {R"({"Vertex": {"vid": null, "properties": []}})",
       R"(Error("invalid type: null, expected u64", line: 1, column: 23))"},
      {R"({"Vertex": {"vid": "7", "properties": []}})",
       R"(Error("invalid type: string \"7\", expected u64", line: 1, column: 22))"},
      {R"({"Vertex": {"vid": 7.0, "properties": []}})",
       R"(Error("invalid type: floating point `7.0`, expected u64", line: 1, column: 22))"},
      {R"({"Vertex": {"vid": 18446744073709551616, "properties": []}})",
       R"(Error("invalid type: floating point `1.8446744073709552e19`, expected u64", line: 1, )"
       R"(column: 39))"},
      {R"({"Edge": []})",
       R"(Error("invalid length 0, expected struct Edge with 2 elements", line: 1, column: 11))"},
      {R"({"EdgeKey": [1, 2]})",
       R"(Error("invalid length 2, expected struct EdgeKey with 3 elements", line: 1, column: )"
       R"(18))"},
      {R"({"EdgeKey": [1, 2, 3, 4]})", R"(Error("trailing characters", line: 1, column: 23))"},
      {R"({"EdgeKey": [1, 2, 9223372036854775808]})",
       R"(Error("invalid value: integer `9223372036854775808`, expected i64", line: 1, column: )"
       R"(38))"},
      {R"({"PathWithProperty": {}})", R"(Error("missing field `path`", line: 1, column: 23))"},
  };
  expect_cases(cases);
}

// Every record of the value model, reached through the payload that holds it ("@" marks the
// record): both forms give one value, and each record fails alike on the rules of records.
TEST(JsonValueReader, EveryRecordFollowsTheRecordRules) {
  // `around` holds the payload that reaches the record, with "@" where the record goes.
  // `length_text` is the expectation that an empty array form reports.
  struct Record {
    std::string_view around;
    std::string_view object_form;
    std::string_view array_form;
    std::string_view first_field;
    std::string_view length_text;
  };
  // SubPath is reached through one element of a Path's sub_paths list. The Blob and Geometry
  // records are reached inside their variant objects.
  const Record records[] = {
      {R"({"EdgeKey": @})", R"({"src_vertex_key": 1, "dst_vertex_key": 2, "combined_ts": 3})",
       "[1, 2, 3]", "src_vertex_key", "struct EdgeKey with 3 elements"},
      {R"({"Vertex": @})", R"({"vid": 1, "properties": ["None"]})", R"([1, ["None"]])", "vid",
       "struct Vertex with 2 elements"},
      {R"({"Edge": @})", R"({"edge_id": [1, 2, 3], "properties": []})", "[[1, 2, 3], []]",
       "edge_id", "struct Edge with 2 elements"},
      {R"({"Path": [1, [@]]})", R"({"eid": [1, 2, 3], "dst_vid": 4})", "[[1, 2, 3], 4]", "eid",
       "struct SubPath with 2 elements"},
      {R"({"Path": @})", R"({"source_vertex_id": 1, "sub_paths": []})", "[1, []]",
       "source_vertex_id", "struct Path with 2 elements"},
      {R"({"PathWithProperty": @})", R"({"path": [1, []], "properties": []})", "[[1, []], []]",
       "path", "struct PathWithProperty with 2 elements"},
      {R"({"ArrayInt64": @})", R"({"vals": [1]})", "[[1]]", "vals",
       "struct ArrayValue with 1 element"},
      {R"({"Blob": {"Locator": @}})", R"({"guid": 7})", "[7]", "guid",
       "struct BlobLocator with 1 element"},
      {R"({"Geometry": {"Point": @}})", R"({"x": 1, "y": 2})", "[1, 2]", "x",
       "struct Coord with 2 elements"},
      {R"({"Geometry": {"Line": @}})", R"({"start": [0, 0], "end": [1, 1]})", "[[0, 0], [1, 1]]",
       "start", "struct Line with 2 elements"},
      {R"({"Geometry": {"Polygon": @}})", R"({"exterior": [[0, 0]], "interiors": []})",
       "[[[0, 0]], []]", "exterior", "struct Polygon with 2 elements"},
      {R"({"Geometry": {"Rect": @}})", R"({"min": [0, 0], "max": [1, 1]})", "[[0, 0], [1, 1]]",
       "min", "struct Rect with 2 elements"},
  };
  // Replaces only the first '@'. Each `around` has exactly one.
  const auto placed = [](std::string_view around, std::string_view record) {
    std::string text(around);
    text.replace(text.find('@'), 1, record);
    return text;
  };
  // The error's text alone; the positions are covered case by case above.
  const auto failure = [](const std::string& text) {
    const JsonResult<Value> value = decode_json_text<Value>(text, JsonForm::Text);
    return value.ok() ? std::string("ok") : value.error().text;
  };
  for (const Record& r : records) {
    const std::string object = std::string(r.object_form);
    // The object form decodes to the reference text that every other spelling must match.
    const std::string expected = decode(placed(r.around, object));
    EXPECT_EQ(expected.find("Error("), std::string::npos) << expected;
    EXPECT_EQ(decode(placed(r.around, r.array_form)), expected);
    // Dropping the leading brace puts an unknown member with nested array and object before the
    // real fields. For example, {"guid": 7} becomes {"zz": [1, {"a": null}], "guid": 7}.
    const std::string unknown_first = R"({"zz": [1, {"a": null}], )" + object.substr(1);
    EXPECT_EQ(decode(placed(r.around, unknown_first)), expected);
    const std::string first_key = fmt::format(R"("{}")", r.first_field);
    // Appends the first field again with 0, as in {"guid": 7, "guid": 0}. The duplicate error is
    // expected even where 0 has the wrong type, so the repeated key is caught before its value is
    // read.
    const std::string duplicated = object.substr(0, object.size() - 1) + ", " + first_key + ": 0}";
    EXPECT_EQ(failure(placed(r.around, duplicated)),
              fmt::format("duplicate field `{}`", r.first_field));
    EXPECT_EQ(failure(placed(r.around, "{}")), fmt::format("missing field `{}`", r.first_field));
    EXPECT_EQ(failure(placed(r.around, "[]")),
              fmt::format("invalid length 0, expected {}", r.length_text));
    // Inserts ", 0" before the final ']'. The extra element is reported as trailing characters.
    std::string longer(r.array_form);
    longer.insert(longer.size() - 1, ", 0");
    EXPECT_EQ(failure(placed(r.around, longer)), "trailing characters");
    // Only the prefix is compared, because the expected type after "null, " differs per record.
    EXPECT_EQ(failure(placed(r.around, "null")).substr(0, 20), "invalid type: null, ");
  }
}

TEST(JsonValueReader, BlobAndGeometryPayloads) {
  // An empty Inline array is a valid blob, and a guid takes the full u64 range. "inline" in
  // lowercase is an unknown variant, and [7] fails at its '[', column 10. Geometries print as
  // GeoJSON. A Triangle takes exactly three coordinates. A Polygon may have an empty interior
  // ring. A collection may mix object and array forms of coordinates. GeoJSON itself as input is
  // refused, because "type" is not a kind name.
  const Case cases[] = {
      {R"({"Blob": {"Inline": [104, 105]}})", "Blob(Inline(InlineBlobValue([104, 105])))"},
      {R"({"Blob": {"Inline": []}})", "Blob(Inline(InlineBlobValue([])))"},
      {R"({"Blob": {"Locator": {"guid": 7}}})", "Blob(Locator(BlobLocator { guid: 7 }))"},
      {R"({"Blob":{ "Locator" : [ 7 ] } })", "Blob(Locator(BlobLocator { guid: 7 }))"},
      {R"({"Blob": {"Locator": {"guid": 18446744073709551615}}})",
       "Blob(Locator(BlobLocator { guid: 18446744073709551615 }))"},
      {R"({"Blob": {"Locator": {"guid": -1}}})",
       R"(Error("invalid value: integer `-1`, expected u64", line: 1, column: 32))"},
      {R"({"Blob": "Inline"})",
       R"(Error("invalid type: unit variant, expected newtype variant", line: 0, column: 0))"},
      {R"({"Blob": {"inline": [1]}})",
       R"(Error("unknown variant `inline`, expected `Inline` or `Locator`", line: 1, column: 18))"},
      {R"({"Blob": {"Inline": [1], "Locator": [2]}})",
       R"(Error("expected value", line: 1, column: 24))"},
      {R"({"Blob": {"Inline": "hi"}})",
       R"(Error("invalid type: string \"hi\", expected a sequence", line: 1, column: 24))"},
      {R"({"Blob": [7]})", R"(Error("expected value", line: 1, column: 10))"},
      {R"({"Geometry": {"Point": {"x": 1, "y": 2}}})",
       R"(Geometry(GeometryValue({"type":"Point","coordinates":[1.0,2.0]})))"},
      {R"({"Geometry": {"Point": [1, 2]}})",
       R"(Geometry(GeometryValue({"type":"Point","coordinates":[1.0,2.0]})))"},
      {R"({"Geometry": {"Triangle": [[0, 0], [1, 0], [0, 1]]}})",
       R"(Geometry(GeometryValue({"type":"Polygon","coordinates":[[[0.0,0.0],[1.0,0.0],[0.0,1.0],[)"
       R"(0.0,0.0]]]})))"},
      {R"({"Geometry": {"Triangle": [[0, 0], [1, 0]]}})",
       R"(Error("invalid length 2, expected tuple struct Triangle with 3 elements", line: 1, )"
       R"(column: 42))"},
      {R"({"Geometry": {"Triangle": [[0, 0], [1, 0], [0, 1], [1, 1]]}})",
       R"(Error("trailing characters", line: 1, column: 52))"},
      {R"({"Geometry": {"Polygon": {"exterior": [[0, 0], [1, 0], [0, 1]], "interiors": [[]]}}})",
       R"(Geometry(GeometryValue({"type":"Polygon","coordinates":[[[0.0,0.0],[1.0,0.0],[0.0,1.0]],)"
       R"([]]})))"},
      {R"({"Geometry": {"GeometryCollection": [{"Line": {"start": [0, 0], "end": {"x": 1, "y": )"
       R"(1}}}, {"Rect": [[0, 0], [1, 1]]}]}})",
       R"(Geometry(GeometryValue({"type":"GeometryCollection","geometries":[{"type":"LineString",")"
       R"(coordinates":[[0.0,0.0],[1.0,1.0]]},{"type":"Polygon","coordinates":[[[0.0,0.0],[0.0,1.0)"
       R"(],[1.0,1.0],[1.0,0.0],[0.0,0.0]]]}]})))"},
      {R"({"Geometry": "Point"})",
       R"(Error("invalid type: unit variant, expected newtype variant", line: 0, column: 0))"},
      {R"({"Geometry": {"type": "Point", "coordinates": [1, 2]}})",
       R"(Error("unknown variant `type`, expected one of `Point`, `Line`, `LineString`, )"
       R"(`Polygon`, `MultiPoint`, `MultiLineString`, `MultiPolygon`, `GeometryCollection`, )"
       R"(`Rect`, `Triangle`", line: 1, column: 20))"},
  };
  expect_cases(cases);
}

TEST(JsonValueReader, JsonPayloadIsOneWholeDocument) {
  // The string holds one document. It is stored compact, with the surrounding spaces dropped and
  // the keys kept in input order ("b" before "a").
  const JsonResult<Value> json =
      decode_json_text<Value>(R"({"Json": " {\"b\": [1], \"a\": null} "})", JsonForm::Text);
  ASSERT_TRUE(json.ok()) << json_error_written(json.error());
  EXPECT_EQ(json->get<ValueKind::Json>().text, R"({"b":[1],"a":null})");
  // An error inside the document cites its own inner line and column in the message, while the
  // outer position points into the string. A payload that is not a string is refused.
  const Case cases[] = {
      {R"({"Json": "{"})",
       R"(Error("EOF while parsing an object at line 1 column 1", line: 1, column: 12))"},
      {R"({"Json": "1 2"})",
       R"(Error("trailing characters at line 1 column 3", line: 1, column: 14))"},
      {R"({"Json": {}})", R"(Error("invalid type: map, expected a string", line: 1, column: 9))"},
  };
  expect_cases(cases);
}

TEST(JsonValueReader, StringsFromBytesAreUtf8) {
  // Ill-formed UTF-8 in a string from the bytes form fails as an invalid code point, and the same
  // holds in a key.
  EXPECT_EQ(decode("{\"String\": \"\xc3\x28\"}", JsonForm::Bytes),
            R"(Error("invalid unicode code point", line: 1, column: 15))");
  EXPECT_EQ(decode("{\"Str\xff\": 1}", JsonForm::Bytes),
            R"(Error("invalid unicode code point", line: 1, column: 7))");
  // The bad byte here sits in the value of an unknown field, which is skipped without that check,
  // so the vertex still decodes.
  EXPECT_EQ(
      decode("{\"Vertex\": {\"x\": \"\xff\", \"vid\": 1, \"properties\": []}}", JsonForm::Bytes),
      "Vertex(Vertex { vid: VertexKey(1), properties: [] })");
}

// The other targets use the same whole-text rules. Tab, CR and LF count as whitespace, and
// only-whitespace input fails with EOF at its end. List elements must be tagged values.
TEST(JsonDecode, EveryTarget) {
  const auto written = [](const auto& result) {
    return result.ok() ? std::string("ok") : json_error_written(result.error());
  };
  EXPECT_EQ(written(decode_json_text<std::vector<Value>>(" \t[]\r\n", JsonForm::Bytes)), "ok");
  EXPECT_EQ(written(decode_json_text<std::vector<Value>>("[] x", JsonForm::Text)),
            R"(Error("trailing characters", line: 1, column: 4))");
  EXPECT_EQ(written(decode_json_text<std::vector<Value>>("   ", JsonForm::Text)),
            R"(Error("EOF while parsing a value", line: 1, column: 3))");
  EXPECT_EQ(written(decode_json_text<std::vector<Value>>("[1]", JsonForm::Text)),
            R"(Error("expected value", line: 1, column: 2))");
  EXPECT_EQ(written(decode_json_text<Vertex>(R"({"vid": 1, "properties": []})", JsonForm::Text)),
            "ok");
  EXPECT_EQ(written(decode_json_text<Edge>(R"([[1, 2, 3], [{"Int64": 1}]])", JsonForm::Text)),
            "ok");
  EXPECT_EQ(written(decode_json_text<Path>(R"([5, []])", JsonForm::Text)), "ok");
  EXPECT_EQ(written(decode_json_text<PathWithProperty>(R"({"path": [5, []], "properties": []})",
                                                       JsonForm::Text)),
            "ok");
  // EdgeKey accepts both forms in one list, and object fields may come in any order.
  const JsonResult<std::vector<EdgeKey>> keys = decode_json_text<std::vector<EdgeKey>>(
      R"([[1, 2, 3], {"combined_ts": -1, "src_vertex_key": 4, "dst_vertex_key": 5}])",
      JsonForm::Text);
  ASSERT_TRUE(keys.ok());
  EXPECT_EQ(*keys, (std::vector<EdgeKey>{{{1}, {2}, 3}, {{4}, {5}, -1}}));
  EXPECT_EQ(written(decode_json_text<Value>(R"({"GraphSchema": {}})", JsonForm::Text)),
            R"(Error("missing field `graph_id`", line: 1, column: 18))");
  // The catalog kinds go to the catalog readers. In the array form of VertexTypePair, null becomes
  // None and a string becomes Some.
  EXPECT_EQ(decode(R"({"VertexTypePair": [1, 2, "", null, "b"]})", JsonForm::Bytes),
            R"(VertexTypePair(VertexTypePairMsg { from_id: 1, to_id: 2, status: "", )"
            R"(from_name: None, to_name: Some("b") }))");
}

}  // namespace
}  // namespace velmoran
