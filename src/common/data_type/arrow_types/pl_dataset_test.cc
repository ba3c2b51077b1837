/*
 * Checks read_pl_dataset, the column conversions and fill_pl_dataset_table against Arrow fixtures
 * and hand-built batches. The first tests convert one column at a time through series_to_values
 * and compare each value's cell text. Later tests fill a TextTable under a row bound through
 * write_filled, by fill_pl_dataset_table and by the helper fill_pl_dataset_table_by_values, which
 * converts each column whole. They expect both routes to give the same table, the same refused row
 * or the same first failure. Hints come either from MessagePack metadata or from assigning
 * column_types after the read, which skips the metadata.
 */
#include "common/data_type/arrow_types/pl_dataset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/data_type/arrow_types/column_conversion.h"
#include "common/data_type/value_cell.h"
#include "common/text/row_text_bound.h"
#include "support/arrow_file_builder_test_util.h"
#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"
#include "support/pl_dataset_values_test_util.h"

namespace velmoran {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using velmoran::testing::arrow_fixture;
using velmoran::testing::arrow_test_file;
using velmoran::testing::hex_bytes;
using velmoran::testing::int32_offsets;
using velmoran::testing::scalar_fixture_hints;
using velmoran::testing::TestArrowType;
using velmoran::testing::TestRecordBatch;
using K = ValueTypeKind;

// Throws on a read failure, so a broken fixture stops the test. Without `meta` no column has a
// hint, and each column converts as its Arrow type implies.
PlDataset dataset(std::string_view fixture, std::string meta = {}) {
  Result<PlDataset> read = read_pl_dataset(arrow_fixture(fixture), std::move(meta));
  if (!read.ok()) throw std::runtime_error(read.error().message());
  return std::move(read).value();
}

// A failure gives "error: " and the failure's message(), with no code name, so table comparisons
// see the message only.
std::string table_of(const PlDataset& data, bool show_header = true) {
  TextTable table;
  Result<void> printed = fill_pl_dataset_table(data, show_header, SchemaLabels(), table);
  if (!printed.ok()) return "error: " + printed.error().message();
  return table.render();
}

// The cell texts of one column converted with `hint`, or "error: " and the failure's display.
std::vector<std::string> cells(std::string_view fixture, std::string_view column,
                               const ValueType& hint) {
  // Converts through series_to_values, the whole-column route, not through the streaming fill used
  // by the table tests.
  const PlDataset data = dataset(fixture);
  for (const ArrowColumn& c : data.frame.columns) {
    if (c.name != column) continue;
    Result<std::vector<Value>> values = series_to_values(c.array, hint);
    // One failure replaces every cell of the column, so an expected list holding a single "error:
    // " entry means the whole column failed.
    if (!values.ok()) return {"error: " + error_code_to_string(values.error())};
    std::vector<std::string> texts;
    for (const Value& value : *values) texts.push_back(value_cell_text(value, SchemaLabels()));
    return texts;
  }
  // A column name missing from the fixture throws, so a misspelled Case fails instead of comparing
  // against nothing.
  throw std::runtime_error("no column " + std::string(column));
}

// One column of one fixture under one hint, and the cell texts it should give.
struct Case {
  const char* fixture;
  const char* column;
  ValueType hint;
  std::vector<std::string> expected;
};

// Every case runs even after a mismatch, and each mismatch names its fixture, column and hint
// kind.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(cells(c.fixture, c.column, c.hint), c.expected)
        << c.fixture << " " << c.column << " as " << value_type_kind_name(c.hint.kind());
  }
}

// As the expectations show, uint64 under Int64 fails the whole column, while int64 under Uint64 or
// Timestamp converts. The hint is checked against the Arrow type for the column, not value by
// value.
TEST(PlDataset, ConvertsEveryScalarTypeWithItsNulls) {
  const char* f = "scalars_plain.arrow";
  expect_cases({
      {f, "boolean", K::Empty, {"true", "null", "false"}},
      {f, "uint8", K::Empty, {"0", "255", "null"}},
      {f, "uint16", K::Empty, {"65535", "null", "1"}},
      {f, "uint32", K::Empty, {"4294967295", "null", "7"}},
      {f, "uint64", K::Uint64, {"18446744073709551615", "null", "5"}},
      {f,
       "uint64",
       K::VertexKey,
       {"_oid: 18446744073709551615, label: None", "null", "_oid: 5, label: None"}},
      {f,
       "uint64",
       K::Int64,
       {"error: VALUE_TYPE_ERROR: Not support value type Int64 for pl type UInt64."}},
      {f, "int32", K::Empty, {"-2147483648", "null", "42"}},
      {f, "int64", K::Empty, {"-9223372036854775808", "123", "null"}},
      {f, "int64", K::Timestamp, {"-9223372036854775808", "1970-01-01 00:00:00.000", "null"}},
      {f, "int64", K::Uint64, {"-9223372036854775808", "123", "null"}},
      {f, "float32", K::Empty, {"1.5", "NaN", "null"}},
      {f, "float64", K::Double, {"1.9", "null", "null"}},
      {f, "float64", K::Date, {"1970-01-01", "null", "null"}},
      {f, "decimal", K::Empty, {"-1.25", "null", "1000000000000000000.00"}},
      {f, "utf8", K::String, {"abc", "null", "日本"}},
      {f, "large_utf8", K::Text, {"x", "", "null"}},
      {f, "utf8_view", K::Json, {"short", "null", "a text longer than twelve bytes"}},
      {f,
       "utf8",
       K::Int64,
       {"error: VALUE_TYPE_ERROR: Not support value type Int64 for pl type Utf8."}},
      {f, "binary", K::Blob, {"\x01\x02", "null", ""}},
      {f,
       "large_binary",
       K::Uuid,
       {"error: VALUE_TRANSFORM_ERROR: Cannot transform bytes [255] to Uuid: invalid length: "
        "expected 16 bytes, found 1."}},
      {f, "binary_view", K::Blob, {"\x07", "bytes longer than twelve", "null"}},
      {f, "null", K::Int64, {"null", "null", "null"}},
  });
}

// Graph struct shapes convert only under the matching hint. A mismatch fails with the struct's
// field names in the message.
TEST(PlDataset, ConvertsTheStructShapes) {
  const char* f = "structs.arrow";
  expect_cases({
      {f,
       "edge_key",
       K::EdgeKey,
       {"src: [_oid: 5, label: None], dest: [_oid: 7, label: None], label: None, _ts: "
        "-562949953421309",
        "null", "null"}},
      {f,
       "path",
       K::Path,
       {"Path: [\n    Vertex _oid: 1, label: None\n->  Edge   src: [_oid: 1, label: None], dest: "
        "[_oid: 2, label: None], label: None, _ts: 10\n->  Vertex _oid: 2, label: None\n->  Edge   "
        "src: [_oid: 2, label: None], dest: [_oid: 3, label: None], label: None, _ts: 11\n->  "
        "Vertex _oid: 3, label: None\n]",
        "null", "Path: [\n    Vertex _oid: 4, label: None\n]"}},
      {f, "big_decimal", K::BigDecimal, {"-1", "25.6", "0.000"}},
      {f,
       "edge_key",
       K::Vertex,
       {"error: VALUE_TYPE_ERROR: Not support pl struct type Struct(src_vertex_key: UInt64, "
        "dst_vertex_key: UInt64, combined_ts: Int64) as Vertex."}},
      {f,
       "big_decimal",
       K::Int64,
       {"error: VALUE_TYPE_ERROR: Not support value type Int64 for pl type Struct(big_int: Binary, "
        "scale: Int64)."}},
  });
}

// A list's hint may be the item kind (Int64) or the array kind (ArrayInt64). Only the array hints
// reject a null item: "item 1" is the null in [1, null, 3], counted from 0. UInt8 items need the
// hint Byte, because they imply no type.
TEST(PlDataset, ConvertsListsByTheirHint) {
  const char* f = "lists.arrow";
  expect_cases({
      {f, "int64", K::Int64, {"[1, null, 3]", "[]", "null"}},
      {f, "int64", K::Empty, {"[1, null, 3]", "[]", "null"}},
      {f,
       "int64_dense",
       K::Timestamp,
       {"[1970-01-01 00:00:00.000, 1970-01-01 00:00:00.000]", "[1970-01-02 00:00:00.000]", "[]"}},
      {f, "int64_dense", K::Date, {"[1970-01-01, 1970-01-01]", "[1970-01-02]", "[]"}},
      {f, "int64_dense", K::ArrayInt64, {"[1, 2]", "[86400000000]", "[]"}},
      {f,
       "int64",
       K::ArrayInt64,
       {"error: VALUE_TRANSFORM_ERROR: item 1 of the ArrayInt64 list is null."}},
      {f, "float32", K::ArrayF32, {"[1.5, 2.5]", "[]", "null"}},
      {f, "float32", K::Float, {"[1.5, 2.5]", "[]", "null"}},
      {f, "int32", K::ArrayInt32, {"[1, -1]", "[]", "null"}},
      {f, "int32", K::Int32, {"[1, -1]", "[]", "null"}},
      {f, "uint8", K::Byte, {"[0, 255]", "[]", "null"}},
      {f,
       "uint8",
       K::Int32,
       {"error: VALUE_TYPE_ERROR: Not support value type Int32 for pl type UInt8."}},
      {f, "uint8", K::Empty, {"error: VALUE_TYPE_ERROR: Not support pl type UInt8."}},
      {f, "uint32", K::Uint32, {"[4294967295]", "[]", "null"}},
      {f, "uint64", K::VertexKey, {"[_oid: 5, label: None, null]", "[]", "null"}},
      {f, "boolean", K::Boolean, {"[true, false]", "[]", "null"}},
      {f, "float64", K::Double, {"[1.9, null]", "[]", "null"}},
      {f, "utf8", K::ArrayString, {"[\"a\", \"b\"]", "[]", "null"}},
      {f, "utf8", K::Text, {"[a, b]", "[]", "null"}},
      {f, "binary", K::Blob, {"[\x01\x02]", "[]", "null"}},
      {f, "binary", K::Empty, {"error: VALUE_TYPE_ERROR: Not support pl type Binary."}},
      {f, "decimal", K::BigDecimal, {"[-1.25]", "[]", "null"}},
      {f, "date32", K::Empty, {"[1970-01-02]", "[]", "null"}},
      {f, "timestamp_ms", K::Vector, {"[1970-01-01T00:00:01.500+0000]", "[]", "null"}},
      {f, "nested", K::Int64, {"[[1], [2, 3]]", "[]", "null"}},
      {f,
       "edge_keys",
       K::ArrayEdgeKey,
       {"[src: [_oid: 5, label: None], dest: [_oid: 7, label: None], label: None, _ts: "
        "-562949953421309]",
        "[]", "null"}},
      {f,
       "edge_keys",
       K::EdgeKey,
       {"[src: [_oid: 5, label: None], dest: [_oid: 7, label: None], label: None, _ts: "
        "-562949953421309]",
        "[]", "null"}},
      {f,
       "edge_keys",
       K::Empty,
       {"[src: [_oid: 5, label: None], dest: [_oid: 7, label: None], label: None, _ts: "
        "-562949953421309]",
        "[]", "null"}},
      {f, "nulls", K::ArrayEdgeKey, {"[]", "[]", "null"}},
      {f, "nulls", K::Empty, {"[null, null]", "[]", "null"}},
      {f,
       "int64",
       K::ArrayEdgeKey,
       {"error: DATASET_ERROR: schema mismatch: invalid series dtype: expected `Struct`, got "
        "`Int64`."}},
      {f, "uint16", K::Empty, {"error: VALUE_TYPE_ERROR: Not support pl type UInt16."}},
      {f, "large_int64", K::Int64, {"[4, 5]", "[]", "null"}},
      {f, "pairs", K::Empty, {"[[1, 2]]", "[]", "null"}},
      {f,
       "fixed",
       K::Empty,
       {"error: VALUE_TYPE_ERROR: Not support pl type FixedSizeList(Int64, 2)."}},
      {f,
       "int64",
       K::BigInt,
       {"error: VALUE_TYPE_ERROR: Not support value type BigInt for pl type Int64."}},
  });
}

// The lz4 and zstd files must render byte for byte the same table as the uncompressed file, so
// compression must not change any cell.
TEST(PlDataset, PlainLz4AndZstdFilesPrintTheSameTable) {
  const std::string plain = table_of(dataset("scalars_plain.arrow", scalar_fixture_hints()));
  EXPECT_THAT(plain, HasSubstr("| _oid: 5, label: None "));
  EXPECT_THAT(plain, HasSubstr("| 1970-01-01 00:00:00.000 "));
  EXPECT_EQ(table_of(dataset("scalars_lz4.arrow", scalar_fixture_hints())), plain);
  EXPECT_EQ(table_of(dataset("scalars_zstd.arrow", scalar_fixture_hints())), plain);
}

// Rows of both batches follow one another. Without the header the id column narrows from width 2
// ("id") to 1 ("1"), since widths come from the cells laid out.
TEST(PlDataset, PrintsJoinedBatchesAndHeaderOnlyTables) {
  EXPECT_EQ(table_of(dataset("two_batches.arrow")),
            "+----+------+--------+\n"
            "| id | name | tags   |\n"
            "+====+======+========+\n"
            "| 1  | a    | [1]    |\n"
            "+----+------+--------+\n"
            "| 2  | null | null   |\n"
            "+----+------+--------+\n"
            "| 3  | c    | [2, 3] |\n"
            "+----+------+--------+\n");
  // A file with no rows still gives the title and its closing border.
  EXPECT_EQ(table_of(dataset("no_rows.arrow")),
            "+----+------+\n"
            "| id | name |\n"
            "+====+======+\n"
            "+----+------+\n");
  EXPECT_EQ(table_of(dataset("two_batches.arrow"), /*show_header=*/false),
            "+---+------+--------+\n"
            "| 1 | a    | [1]    |\n"
            "+---+------+--------+\n"
            "| 2 | null | null   |\n"
            "+---+------+--------+\n"
            "| 3 | c    | [2, 3] |\n"
            "+---+------+--------+\n");
}

// The height is the first column's length across both batches: 3.
TEST(PlDataset, AnswersHeightAndColumnNames) {
  const PlDataset data = dataset("two_batches.arrow");
  EXPECT_EQ(pl_dataset_height(data), 3u);
  EXPECT_THAT(pl_dataset_column_names(data), ElementsAre("id", "name", "tags"));
  const PlDataset empty = dataset("no_rows.arrow");
  EXPECT_EQ(pl_dataset_height(empty), 0u);
}

// The metadata holds a single hint, so only column 0 (id) has one.
TEST(PlDataset, TakesTheHintByColumnPosition) {
  // id as a timestamp; name and tags have no hint and convert as their types imply.
  const PlDataset data = dataset("two_batches.arrow", hex_bytes(R"(91 a9 "timestamp")"));
  // One hint only, so name and tags must fall back to the types their Arrow types imply.
  ASSERT_EQ(data.column_types.size(), 1u);
  const Result<std::vector<Value>> ids = column_values_by_name(data, "id");
  ASSERT_TRUE(ids.ok());
  EXPECT_TRUE((*ids)[0].is<ValueKind::Timestamp>());
  const Result<std::vector<Value>> tags = column_values_by_name(data, "tags");
  // tags has no hint, and its Arrow list type implies a Vector.
  ASSERT_TRUE(tags.ok());
  EXPECT_TRUE((*tags)[0].is<ValueKind::Vector>());
}

// Each of these buffers fails to decode, and the read still succeeds, with no hint at all rather
// than a partial list.
TEST(PlDataset, MetadataThatDoesNotDecodeGivesNoHints) {
  for (const std::string& meta : {std::string(), hex_bytes("c1"), hex_bytes(R"(91 a4 "nope")")}) {
    EXPECT_TRUE(dataset("two_batches.arrow", meta).column_types.empty());
  }
}

// Names compare exactly: "ID" does not find the column "id".
TEST(PlDataset, FindsColumnsByTheirExactName) {
  const PlDataset data = dataset("two_batches.arrow");
  const Result<std::vector<Value>> values = column_values_by_name(data, "ID");
  ASSERT_FALSE(values.ok());
  EXPECT_EQ(error_code_to_string(values.error()), "DATASET_ERROR: column not found: ID.");
}

// The reader's reason follows "because", and error_code_to_string adds the code name and a final
// period.
TEST(PlDataset, AnUnreadableFileIsADeserializationError) {
  const Result<PlDataset> read = read_pl_dataset("not an arrow file, long enough", {});
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(error_code_to_string(read.error()),
            "SERIALIZE_DESERIALIZE_ERROR: Failed to deserialize PlDataset, because the data does "
            "not start with the Arrow file magic.");
}

// The title set beforehand shows that the fill empties the table first. The failing column must
// then leave it empty, equal to a fresh TextTable.
TEST(PlDataset, ATableWithAColumnThatDoesNotConvertPrintsNothing) {
  TextTable table;
  table.set_title_texts({"earlier"});
  const Result<void> printed =
      fill_pl_dataset_table(dataset("unconverted.arrow"), true, SchemaLabels(), table);
  ASSERT_FALSE(printed.ok());
  EXPECT_EQ(error_code_to_string(printed.error()), "VALUE_TYPE_ERROR: Not support pl type Int8.");
  EXPECT_EQ(table.render(), TextTable().render());  // nothing laid out
}

// Each failure belongs to its own column: "after", in the same file, still converts.
TEST(PlDataset, LeavesTheTemporalTypesUnconvertedAtTheTopLevel) {
  const char* f = "unconverted.arrow";
  expect_cases({
      {f, "int16", K::Int64, {"error: VALUE_TYPE_ERROR: Not support pl type Int16."}},
      {f, "date32", K::Date, {"error: VALUE_TYPE_ERROR: Not support pl type Date32."}},
      {f, "time64", K::Time, {"error: VALUE_TYPE_ERROR: Not support pl type Time64(Microsecond)."}},
      {f,
       "duration",
       K::Empty,
       {"error: VALUE_TYPE_ERROR: Not support pl type Duration(Millisecond)."}},
      {f, "after", K::Int64, {"7", "null"}},
  });
}

// Row 0 of each column reads; row 1 does not, and its failure ends the column's conversion.
TEST(PlDataset, ReportsTheReadersTextForDataThatDoesNotRead) {
  // Each failing column gives a single error, the reader's own text for the row that does not
  // read.
  const char* f = "documents.arrow";
  expect_cases({
      {f,
       "json_bytes",
       K::Json,
       {"error: VALUE_TRANSFORM_ERROR: EOF while parsing a value at line 1 column 5."}},
      {f, "json_text", K::Json, {"abc", "null", "{}"}},
      {f,
       "wkb",
       K::Geometry,
       {"error: VALUE_TRANSFORM_ERROR: well-known binary ends at offset 1 where a geometry type "
        "was expected."}},
      {f,
       "uuid",
       K::Uuid,
       {"error: VALUE_TRANSFORM_ERROR: Cannot transform bytes [1, 2, 3] to Uuid: invalid length: "
        "expected 16 bytes, found 3."}},
  });
}

// Null properties read as no properties, under Vertex and Edge as under PathWithProperty.
TEST(PlDataset, ReadsThePropertiesOfGraphElementStructsAsJson) {
  const char* f = "structs.arrow";
  expect_cases({
      {f,
       "vertex",
       K::Vertex,
       {"vid: [_oid: 5, label: None], properties: [1, x]", "null",
        "vid: [_oid: 9, label: None], properties: []"}},
      {f,
       "edge",
       K::Edge,
       {"eid: [src: [_oid: 1, label: None], dest: [_oid: 2, label: None], label: None, _ts: 3], "
        "properties: [1, x]",
        "null",
        "eid: [src: [_oid: 4, label: None], dest: [_oid: 5, label: None], label: None, _ts: 6], "
        "properties: []"}},
  });
  // Only the tails of the two paths are compared, where the properties are printed.
  const std::vector<std::string> paths =
      cells(f, "path_with_property", ValueType(K::PathWithProperty));
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_THAT(paths[0], HasSubstr("->  Vertex _oid: 2, label: None\n]\n], \n properties: 1, x\n]"));
  EXPECT_THAT(paths[1], HasSubstr("    Vertex _oid: 4, label: None\n]\n], \n properties: \n]"));
  EXPECT_EQ(paths[2], "null");
}

// String columns that hold JSON text convert by their hint, and malformed text fails with the JSON
// reader's position.
TEST(PlDataset, ReadsJsonTextInStringColumns) {
  const char* f = "documents.arrow";
  expect_cases({
      {f,
       "values",
       K::Vector,
       {"error: VALUE_TRANSFORM_ERROR: expected ident at line 1 column 2."}},
      {f,
       "vertex",
       K::Vertex,
       {"error: VALUE_TRANSFORM_ERROR: EOF while parsing a value at line 1 column 7."}},
      {f,
       "edge",
       K::Edge,
       {"eid: [src: [_oid: 1, label: None], dest: [_oid: 2, label: None], label: None, _ts: 3], "
        "properties: []",
        "null", "null"}},
      {f,
       "path",
       K::Path,
       {"Path: [\n    Vertex _oid: 1, label: None\n->  Edge   src: [_oid: 1, label: None], dest: "
        "[_oid: 2, label: None], label: None, _ts: 3\n->  Vertex _oid: 2, label: None\n]",
        "null", "null"}},
      {f,
       "edge_keys",
       K::ArrayEdgeKey,
       {"[src: [_oid: 1, label: None], dest: [_oid: 2, label: None], label: None, _ts: 3]", "[]",
        "null"}},
      {f, "value", K::Schema, {"5", "null", "null"}},
  });
  EXPECT_THAT(cells(f, "path_with_property", ValueType(K::PathWithProperty))[0],
              HasSubstr(" properties: true\n]"));
}

// One row: a list of `items` Null items, under `hint`.
PlDataset null_list_row(std::uint32_t items, const ValueType& hint) {
  TestRecordBatch batch;
  batch.length = 1;
  batch.nodes = {arrow_ipc::FieldNode(1, 0), arrow_ipc::FieldNode(items, items)};
  batch.buffers = {"", int32_offsets({0, items})};
  Result<PlDataset> read =
      read_pl_dataset(arrow_test_file({{"l", TestArrowType::NullList}}, {batch}), "");
  if (!read.ok()) throw std::runtime_error(read.error().message());
  // Assigned after the read, so the hint applies even though the metadata is empty.
  read->column_types = {hint};
  return std::move(read).value();
}

// The table as write_filled writes it when a row may hold `row_bound` bytes, or its refusal,
// filled by `fill` (fill_pl_dataset_table or the route of values converted whole).
template <typename Fill>
std::string written_within(const PlDataset& data, std::size_t row_bound, Fill fill) {
  // Both fills run inside write_filled, which may call the fill more than once, so the table is
  // laid out the same each time.
  TextTable table;
  std::string buffer;
  std::string out;
  const auto written = table.write_filled(
      kTableHeldBudget, row_bound, buffer, [&](std::string_view piece) { out += piece; },
      [&] { return fill(data, false, SchemaLabels(), table); });
  // The outer error is a refused row. A one-row table refused at its only row reads "row 1
  // refused".
  if (!written.ok()) return "row " + std::to_string(written.error().row) + " refused";
  // The inner result is the fill's own failure, given as its message.
  if (!written->ok()) return "error: " + written->error().message();
  return out;
}
// The streaming route under test.
std::string written_within(const PlDataset& data, std::size_t row_bound) {
  return written_within(data, row_bound, fill_pl_dataset_table);
}
// The route that converts each column whole; tests compare it with written_within.
std::string written_by_values_within(const PlDataset& data, std::size_t row_bound) {
  return written_within(data, row_bound, velmoran::testing::fill_pl_dataset_table_by_values);
}

// 1,000 Null items print "[null, null, ..., null]", 6,000 bytes: a row of 5,999 is refused
// before the list converts. A list its hint cannot convert gives its failure all the same.
TEST(PlDataset, RefusesACellWhoseLeastTextPassesItsRowBeforeConvertingIt) {
  // Each "null" is 4 bytes and each ", " 2, plus the brackets: 1000 × 4 + 999 × 2 + 2 = 6000
  // bytes. A bound of 6000 holds the list, and 5999 refuses it.
  const PlDataset shown = null_list_row(1000, ValueType());
  const PlDataset unconverted = null_list_row(1000, ValueType(K::Int64));
  EXPECT_THAT(written_within(shown, 6000), HasSubstr("| [null, null, "));
  EXPECT_EQ(written_within(shown, 5999), "row 1 refused");
  // Under Int64 the Null list fails, and that failure wins over the refusal at 5999 as well as at
  // 6000. A row is refused only where no cell fails.
  EXPECT_THAT(written_within(unconverted, 6000), HasSubstr("error: Not support value type"));
  EXPECT_THAT(written_within(unconverted, 5999), HasSubstr("error: Not support value type"));
}

// Cells whose least text was once taken from what they hold (properties, steps, the elements of
// JSON arrays) print a few bytes: a row of 255 bytes holds them all, as it holds their values.
TEST(PlDataset, PrintsCellsThatHoldFarMoreThanTheyShow) {
  // The hints are given column by column, in the fixture's column order.
  PlDataset data = dataset("short_texts_of_long_cells.arrow");
  data.column_types = {K::Vertex, K::Edge,   K::Edge,   K::Path,
                       K::Vector, K::Vertex, K::Schema, K::Vertex};
  const std::string written = written_within(data, 255);
  EXPECT_EQ(
      written,
      "+------+------+------+------+--------+-------------------------------------------------"
      "+------+---------------------------------------------+\n"
      "| null | null | null | null | [null] | vid: [_oid: 5, label: None], properties: [null] "
      "| null | vid: [_oid: 5, label: None], properties: [] |\n"
      "+------+------+------+------+--------+-------------------------------------------------"
      "+------+---------------------------------------------+\n");
  // The whole-column route must print the same bytes within the same bound.
  EXPECT_EQ(written, written_by_values_within(data, 255));
}

// Three columns of two rows: texts, lists of Null items (`items` in the first row, none in the
// second) and texts again, each under its hint.
struct FailureOrderCase {
  const char* name;
  std::vector<std::string> first_texts;
  ValueType first_hint;
  // The first row's list holds `items` Null items, which print 6 × items bytes; 0 gives an empty
  // list and no refusal.
  std::uint32_t items;
  ValueType list_hint;
  std::vector<std::string> last_texts;
  ValueType last_hint;
  std::string expected;  // what written_within gives at a row bound of 5,999, or its start
};

// The columns are s, l and t, in that order, matching the nodes and buffers below.
PlDataset texts_lists_texts(const FailureOrderCase& c) {
  // Builds a Utf8 column's buffers: empty validity, offsets, data. For {"a", "b"} the offsets are
  // {0, 1, 2} and the data is "ab".
  const auto texts = [](const std::vector<std::string>& values) {
    std::vector<std::uint32_t> offsets{0};
    std::string data;
    for (const std::string& value : values) {
      data += value;
      offsets.push_back(static_cast<std::uint32_t>(data.size()));
    }
    return std::vector<std::string>{"", int32_offsets(offsets), data};
  };
  TestRecordBatch batch;
  batch.length = 2;
  // The nodes are s, l, l's all-null child, then t. Each has length 2 except the child, which has
  // `items` entries.
  batch.nodes = {arrow_ipc::FieldNode(2, 0), arrow_ipc::FieldNode(2, 0),
                 arrow_ipc::FieldNode(c.items, c.items), arrow_ipc::FieldNode(2, 0)};
  batch.buffers = texts(c.first_texts);
  batch.buffers.push_back("");
  // Offsets {0, items, items}: the first row holds every item and the second none.
  batch.buffers.push_back(int32_offsets({0, c.items, c.items}));
  for (std::string& buffer : texts(c.last_texts)) batch.buffers.push_back(std::move(buffer));
  Result<PlDataset> read = read_pl_dataset(
      arrow_test_file(
          {{"s", TestArrowType::Utf8}, {"l", TestArrowType::NullList}, {"t", TestArrowType::Utf8}},
          {batch}),
      "");
  if (!read.ok()) throw std::runtime_error(read.error().message());
  // The hints follow the column order s, l, t.
  read->column_types = {c.first_hint, c.list_hint, c.last_hint};
  return std::move(read).value();
}

// The batch's failure is the first of the frame, column by column and row by row, as if each
// column were converted whole before any row is laid out; a row is refused only where no cell
// fails. The list of the first row, 6,000 bytes in print, passes the row bound of 5,999.
TEST(PlDataset, ReportsTheFirstFailureOfTheFrameBeforeARefusedRow) {
  // With the bound of 5999, a 1000-item list refuses row 0 at l unless some cell fails. For
  // example, in the case where the earlier column fails later, s row 0 "[1]" converts and l
  // refuses the row. Rows after that point are then checked: s from row 1 finds "[", and that is
  // the failure.
  const ValueType text(K::String);
  const std::vector<FailureOrderCase> cases = {
      {"no failure: the row is refused",
       {"a", "b"},
       text,
       1000,
       {},
       {"c", "d"},
       text,
       "row 1 refused"},
      {"a list that fails though it passes the row: its failure",
       {"a", "b"},
       text,
       1000,
       K::Int64,
       {"c", "d"},
       text,
       "error: Not support value type Int64 for pl type Null"},
      {"a later row's failure in a later column, after a refused row",
       {"a", "b"},
       text,
       1000,
       {},
       {"[1]", "["},
       K::Vector,
       "error: expected value at line 1 column 2"},
      {"a later row's failure in an earlier column, after a refused row",
       {"[1]", "["},
       K::Vector,
       1000,
       {},
       {"c", "d"},
       text,
       "error: expected value at line 1 column 2"},
      {"an earlier column's failure in a later row comes before a later column's in an earlier "
       "row",
       {"[1]", "["},
       K::Vector,
       0,
       {},
       {"{", "[]"},
       K::Vertex,
       "error: expected value at line 1 column 2"},
      {"the first row's failure in the first column",
       {"{", "["},
       K::Vector,
       1000,
       K::Int64,
       {"c", "d"},
       text,
       "error: invalid type: map, expected a sequence at line 1 column 0"},
  };
  // Each case is checked by its start only, and against the whole-column route in full.
  for (const FailureOrderCase& c : cases) {
    const PlDataset data = texts_lists_texts(c);
    const std::string written = written_within(data, 5999);
    EXPECT_THAT(written, ::testing::StartsWith(c.expected)) << c.name;
    EXPECT_EQ(written, written_by_values_within(data, 5999)) << c.name;
  }
}

// One row of a BigDecimal column, its unscaled bytes 0x01 and `zeros` zero bytes (zstd blocks
// of a few bytes each), and of a text column under `text_hint`, the decimal first or last.
PlDataset decimal_and_text(std::size_t zeros, const std::string& text, const ValueType& text_hint,
                           bool decimal_first) {
  using velmoran::testing::raw;
  const std::vector<arrow_ipc::FieldNode> decimal_nodes(3, arrow_ipc::FieldNode(1, 0));
  const std::vector<std::string> decimal_buffers = {
      "",
      "",
      raw(int32_offsets({0, static_cast<std::uint32_t>(zeros + 1)})),
      velmoran::testing::zstd_zeros_buffer(zeros, "\x01"),
      "",
      raw(velmoran::testing::int64s(1, 0))};
  const std::vector<std::string> text_buffers = {
      "", raw(int32_offsets({0, static_cast<std::uint32_t>(text.size())})), raw(text)};
  TestRecordBatch batch;
  batch.length = 1;
  // The batch's buffers are compressed, so the many zero bytes stay small in the file.
  batch.codec = 1;
  // Appends nodes and buffers in field order, which must match the order of `fields`.
  const auto add = [&](const auto& nodes, const std::vector<std::string>& buffers) {
    batch.nodes.insert(batch.nodes.end(), nodes.begin(), nodes.end());
    batch.buffers.insert(batch.buffers.end(), buffers.begin(), buffers.end());
  };
  const std::vector<arrow_ipc::FieldNode> text_node = {arrow_ipc::FieldNode(1, 0)};
  std::vector<velmoran::testing::TestArrowField> fields;
  if (decimal_first) {
    add(decimal_nodes, decimal_buffers);
    fields.emplace_back("d", TestArrowType::Decimal);
  }
  add(text_node, text_buffers);
  fields.emplace_back("t", TestArrowType::Utf8);
  if (!decimal_first) {
    add(decimal_nodes, decimal_buffers);
    fields.emplace_back("d", TestArrowType::Decimal);
  }
  Result<PlDataset> read = read_pl_dataset(arrow_test_file(fields, {batch}), "");
  if (!read.ok()) throw std::runtime_error(read.error().message());
  const ValueType decimal_hint(K::BigDecimal);
  // Hints in the same order as the fields.
  read->column_types =
      decimal_first ? std::vector{decimal_hint, text_hint} : std::vector{text_hint, decimal_hint};
  return std::move(read).value();
}

// A decimal whose digits no row holds is refused by its conversion, a failure of its column in
// its turn: printed as gathered, it comes before a later column's failure, and after an earlier
// one's. Its least text passes every row, so that a weigh that took it for a cell that cannot
// fail would refuse the row and report the later column instead.
TEST(PlDataset, ADecimalNoRowHoldsFailsInItsColumnsTurn) {
  // 0x01 then this many zero bytes has more digits, at the least, than a row may hold.
  constexpr std::size_t kZeros = 111'500'000;
  // "[" fails under Vector, and "[]" converts.
  const ValueType json_list(K::Vector);
  struct DecimalOrderCase {
    const char* name;
    const char* text;
    ValueType text_hint;
    bool decimal_first;
    const char* expected;
  };
  // The failures in these cases follow column order. With the decimal first, its failure comes
  // before the text's. With the text first, "[" fails first. After "[]" converts, the decimal's
  // failure remains.
  const DecimalOrderCase cases[] = {
      {"the decimal's failure before the later column's", "[", json_list, true,
       "error: a decimal of 111500001 bytes would need at least"},
      {"the earlier column's failure before the decimal's", "[", json_list, false,
       "error: EOF while parsing a list at line 1 column 1"},
      {"the decimal's failure after a column that converts", "[]", json_list, false,
       "error: a decimal of 111500001 bytes would need at least"},
  };
  for (const DecimalOrderCase& c : cases) {
    const PlDataset data = decimal_and_text(kZeros, c.text, c.text_hint, c.decimal_first);
    // Uses the real row bound, which per kRowTextBound the decimal's digits pass.
    EXPECT_THAT(written_within(data, kRowTextBound), ::testing::StartsWith(c.expected)) << c.name;
    EXPECT_THAT(written_by_values_within(data, kRowTextBound), ::testing::StartsWith(c.expected))
        << c.name;
  }
}

// A decimal that converts prints where its row holds the texts of its cells, 65536 and [], and is
// refused a byte short of them; short of its own least digits, before it converts.
TEST(PlDataset, ADecimalPrintsWithinItsRowAndIsRefusedOneByteShort) {
  // 0x01 0x00 0x00: 65536, at least 5 digits by its 17 bits.
  const PlDataset data = decimal_and_text(2, "[]", ValueType(K::Vector), true);
  // "65536" is 5 bytes and "[]" 2, so 7 holds the row. At 6 the decimal converts (5 ≤ 6) but "[]"
  // needs 2 of the 1 left, and the row is refused. At 4 the decimal's least 5 digits already pass,
  // so the row is refused before it converts.
  const std::size_t row_bytes = 5 + 2;
  EXPECT_EQ(written_within(data, row_bytes), "+-------+----+\n| 65536 | [] |\n+-------+----+\n");
  EXPECT_EQ(written_within(data, row_bytes), written_by_values_within(data, row_bytes));
  EXPECT_EQ(written_within(data, row_bytes - 1), "row 1 refused");
  EXPECT_EQ(written_within(data, 4), "row 1 refused");
}

// Every fixture under every hint, and under hints that differ column by column, at row bounds
// from none to a few rows: the batch writes what converting each column whole and then laying
// the rows out writes, its failure, its refused row or its table.
TEST(PlDataset, FailsRefusesOrPrintsAsTheColumnsConvertedWholeDo) {
  // The same comparison runs over every fixture and every hint kind.
  const std::vector<ValueType> hints = testing::every_hint_kind();
  std::size_t compared = 0;
  for (const std::string& name : testing::arrow_fixture_names()) {
    Result<PlDataset> read = read_pl_dataset(arrow_fixture(name), scalar_fixture_hints());
    // Fixtures that do not read under these hints are skipped.
    if (!read.ok()) continue;
    PlDataset data = velmoran::testing::compared_rows(std::move(read).value());
    const std::size_t columns = data.frame.columns.size();
    for (std::size_t first = 0; first < hints.size(); ++first) {
      for (const bool mixed : {false, true}) {
        data.column_types.clear();
        for (std::size_t i = 0; i < columns; ++i) {
          // Without mixing every column takes hints[first]; with mixing column i takes
          // hints[(first + i) % n], so that neighbouring columns differ.
          data.column_types.push_back(hints[(first + (mixed ? i : 0)) % hints.size()]);
        }
        // Bound 0 refuses any non-empty row, and 300 holds most rows of the fixtures, so both
        // refusal and printing are reached.
        for (const std::size_t bound :
             {std::size_t{0}, std::size_t{7}, std::size_t{40}, std::size_t{300}}) {
          EXPECT_EQ(written_within(data, bound), written_by_values_within(data, bound))
              << name << " from hint " << first << (mixed ? " mixed" : "") << " within " << bound;
          ++compared;
        }
      }
    }
  }
  // Guards that the loops ran: with no fixtures read, every comparison would pass vacuously.
  EXPECT_GT(compared, 1000u);
}

}  // namespace
}  // namespace velmoran
