/*
 * Checks the text tables that render_data_set draws from a DataSetMsg, along with print_data_set,
 * append_display_rows and header_cells, by comparing whole outputs with lines joined by
 * table_lines. Builders wrap strings and 32-bit integers in ValueMsg objects and pack rows into
 * ArrayMsg rows. The expected tables show the renderer's rules: an '=' band under a shown header,
 * '-' borders between rows, columns as wide as their widest cell, unset values as null, and values
 * containing #skip giving their column to a neighbouring cell.
 */
#include "common/proto/data_set_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/table_lines_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::table_lines;

ValueMsg str(std::string text) {
  return ValueMsg{Object(std::in_place_index<ObjectTag::ValueStr>, std::move(text))};
}
ValueMsg i32(std::int32_t number) {
  return ValueMsg{Object(std::in_place_index<ObjectTag::ValueI32>, number)};
}
// A default ValueMsg has its object unset: the table prints it as null, and append_display_rows
// prints it as None.
const ValueMsg unset{};

DataSetMsg data_set(std::vector<std::string> header, std::vector<std::vector<ValueMsg>> rows) {
  DataSetMsg set;
  set.header = std::move(header);
  // Rows are kept as given, so a row may hold fewer or more values than the header has names.
  for (auto& row : rows) set.row.push_back(ArrayMsg{std::move(row)});
  return set;
}

TEST(DataSetTableTest, HeaderOnly) {
  EXPECT_EQ(render_data_set(data_set({"a", "b"}, {}), true),
            table_lines({"+---+---+", "| a | b |", "+===+===+", "+---+---+"}));
}

TEST(DataSetTableTest, EmptyHeaderHasZeroColumns) {
  // With an empty header there are no columns, so each line is a lone '+' or '|'.
  EXPECT_EQ(render_data_set(DataSetMsg{}, true), table_lines({"+", "|", "+", "+"}));
  EXPECT_EQ(render_data_set(DataSetMsg{}, false), table_lines({"+", "+"}));
}

TEST(DataSetTableTest, WithoutHeader) {
  // The column is as wide as its widest value, 22: two characters with a space on each side.
  EXPECT_EQ(render_data_set(data_set({"a"}, {{i32(1)}, {i32(22)}}), false),
            table_lines({"+----+", "| 1  |", "+----+", "| 22 |", "+----+"}));
}

TEST(DataSetTableTest, UnsetValuesPrintNull) {
  EXPECT_EQ(render_data_set(data_set({"a", "b"}, {{unset, i32(5)}}), true),
            table_lines(
                {"+------+---+", "| a    | b |", "+======+===+", "| null | 5 |", "+------+---+"}));
}

TEST(DataSetTableTest, SkipMarkersWidenTheCellBefore) {
  struct Case {
    const char* name;
    std::vector<ValueMsg> row;
    const char* expected_row;
  };
  // With one-character values, a cell over n columns has 4n - 3 characters between its bars: 5 for
  // two columns, 9 for three. A marker's column goes to the cell before it, or to the cell after
  // when the marker comes first or a null follows; markers alone print as empty one-column cells.
  const std::vector<Case> cases = {
      {"one marker", {str("x"), str("#skip"), str("y")}, "| x     | y |"},
      {"marker inside a text", {str("x"), str("ab#skipcd"), str("y")}, "| x     | y |"},
      {"markers at the end", {str("x"), str("#skip"), str("#skip")}, "| x         |"},
      {"markers at the start", {str("#skip"), str("x"), str("y")}, "| x     | y |"},
      {"two markers", {str("x"), str("#skip"), str("#skip"), str("y")}, "| x         | y |"},
      {"null between", {str("x"), str("#skip"), unset, str("y")}, "| x | null  | y |"},
      {"null first", {unset, str("#skip"), str("y")}, "| null  | y |"},
      {"markers only", {str("#skip"), str("#skip")}, "|   |   |"},
  };
  for (const Case& c : cases) {
    // One-character column names make every column one wide.
    std::vector<std::string> header(c.row.size(), "h");
    std::string table = render_data_set(data_set(header, {c.row}), true);
    // The closing border keeps every column's '+', whether cells span or not; three columns give
    // +---+---+---+.
    std::string separator = "+" + std::string(4 * c.row.size(), '-') + "\n";
    for (std::size_t i = 1; i <= c.row.size(); ++i) separator[4 * i] = '+';
    // The data row starts after the newline that ends the header's '=' band.
    std::size_t first_row = table.find('\n', table.find('=')) + 1;
    EXPECT_EQ(table.substr(first_row), std::string(c.expected_row) + "\n" + separator) << c.name;
  }
}

TEST(DataSetTableTest, SpanInFullTable) {
  DataSetMsg set =
      data_set({"1", "2", "3", "4"}, {{str("a"), str("#skip"), unset, str("b")},
                                      {str("a"), str("#skip"), str("#skip"), str("b")}});
  // Spans are worked out row by row, while the header and borders keep all four columns.
  EXPECT_EQ(render_data_set(set, true), table_lines({
                                            "+---+---+---+---+",
                                            "| 1 | 2 | 3 | 4 |",
                                            "+===+===+===+===+",
                                            "| a | null  | b |",
                                            "+---+---+---+---+",
                                            "| a         | b |",
                                            "+---+---+---+---+",
                                        }));
}

TEST(DataSetTableTest, MultiLineSchemaCell) {
  GraphMsg schema;
  schema.graph_id = 1;
  schema.graph_name = "g";
  ValueMsg graph{Object(std::in_place_index<ObjectTag::ValueGraphSchema>, schema)};
  // The schema's pretty debug form runs over several lines. The id column stays blank on the
  // continuation lines, and the schema column is as wide as its longest line, 24.
  EXPECT_EQ(render_data_set(data_set({"id", "schema"}, {{i32(7), graph}}), true),
            table_lines({
                "+----+--------------------------+",
                "| id | schema                   |",
                "+====+==========================+",
                "| 7  | GraphMsg {               |",
                "|    |     graph_id: 1,         |",
                "|    |     graph_name: \"g\",     |",
                "|    |     charset_name: \"\",    |",
                "|    |     collate_name: \"\",    |",
                "|    |     comment: \"\",         |",
                "|    |     create_time: 0,      |",
                "|    |     partition_number: 0, |",
                "|    |     replica_number: 0,   |",
                "|    |     status: \"\",          |",
                "|    |     version: 0,          |",
                "|    | }                        |",
                "+----+--------------------------+",
            }));
}

TEST(DataSetTableTest, WideCharacterHeader) {
  // Widths count display columns, two for each of these characters; the short second row leaves
  // its second cell blank.
  EXPECT_EQ(render_data_set(data_set({"名前", "年齢"}, {{str("山田"), i32(30)}, {str("x")}}), true),
            table_lines({
                "+------+------+",
                "| 名前 | 年齢 |",
                "+======+======+",
                "| 山田 | 30   |",
                "+------+------+",
                "| x    |      |",
                "+------+------+",
            }));
}

TEST(DataSetTableTest, InvalidUtf8IsShownLossily) {
  // The invalid byte 0xff shows as U+FFFD, one column wide, so the cell is two wide.
  EXPECT_EQ(render_data_set(data_set({"v"}, {{str("a\xff")}}), false),
            table_lines({"+----+", "| a\xEF\xBF\xBD |", "+----+"}));
}

TEST(DataSetTableTest, PrintWritesTheTable) {
  DataSetMsg set = data_set({"a"}, {{i32(1)}});
  ::testing::internal::CaptureStdout();
  print_data_set(set, true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), render_data_set(set, true));
}

TEST(DataSetTableTest, DisplayRowsKeepEveryValue) {
  std::vector<std::vector<std::string>> rows{{"earlier"}};
  // Rows are appended after those already held, and values are kept one for one, even a #skip
  // marker or a third value past the header; unset shows as None.
  append_display_rows(data_set({"a", "b"}, {{unset, str("#skip"), i32(5)}, {}}), rows);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"earlier"}, {"None", "#skip", "5"}, {}}));
}

TEST(DataSetTableTest, HeaderCells) {
  TableRow cells = header_cells({"a", "b"});
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].text, "a");
  EXPECT_EQ(cells[1].span, 1u);
}

}  // namespace
}  // namespace velmoran
