#include "common/text/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/table_lines_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::table_lines;

TEST(TextTableTest, TitleAndRows) {
  TextTable table;
  table.set_title(cells_from_texts({"id", "name"}));
  table.add_row(cells_from_texts({"1", "alice"}));
  table.add_row(cells_from_texts({"22", "bo"}));
  EXPECT_EQ(table.render(), table_lines({
                                "+----+-------+",
                                "| id | name  |",
                                "+====+=======+",
                                "| 1  | alice |",
                                "+----+-------+",
                                "| 22 | bo    |",
                                "+----+-------+",
                            }));
}

TEST(TextTableTest, WithoutTitle) {
  TextTable table;
  table.add_row(cells_from_texts({"a"}));
  table.add_row(cells_from_texts({"b"}));
  EXPECT_EQ(table.render(), table_lines({"+---+", "| a |", "+---+", "| b |", "+---+"}));
}

TEST(TextTableTest, HeaderOnly) {
  TextTable table;
  table.set_title(cells_from_texts({"a", "b"}));
  EXPECT_EQ(table.render(), table_lines({"+---+---+", "| a | b |", "+===+===+", "+---+---+"}));
}

TEST(TextTableTest, ZeroColumns) {
  TextTable empty_title;
  empty_title.set_title({});
  EXPECT_EQ(empty_title.render(), table_lines({"+", "|", "+", "+"}));

  TextTable empty_rows;
  empty_rows.add_row({});
  empty_rows.add_row({});
  EXPECT_EQ(empty_rows.render(), table_lines({"+", "|", "+", "|", "+"}));

  EXPECT_EQ(TextTable().render(), table_lines({"+", "+"}));
}

TEST(TextTableTest, MultiLineCells) {
  TextTable table;
  table.set_title(cells_from_texts({"k", "v"}));
  table.add_row(cells_from_texts({"x", "one\r\ntwo\nthree\n"}));
  table.add_row(cells_from_texts({"a\n\nb", ""}));
  EXPECT_EQ(table.render(), table_lines({
                                "+---+-------+",
                                "| k | v     |",
                                "+===+=======+",
                                "| x | one   |",
                                "|   | two   |",
                                "|   | three |",
                                "+---+-------+",
                                "| a |       |",
                                "|   |       |",
                                "| b |       |",
                                "+---+-------+",
                            }));
}

TEST(TextTableTest, LineSplitting) {
  struct Case {
    const char* text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", table_lines({"+--+", "|  |", "+--+"})},              // no line, one printed
      {"\n", table_lines({"+--+", "|  |", "+--+"})},            // one empty line
      {"\n\n", table_lines({"+--+", "|  |", "|  |", "+--+"})},  // two empty lines
      {"ab\r", table_lines({"+----+", "| ab |", "+----+"})},    // CR ending the text
      {"a\rb", table_lines({"+----+", "| a\rb |", "+----+"})},  // CR inside a line stays
      {"ab\r\n\r\n", table_lines({"+----+", "| ab |", "|    |", "+----+"})},
  };
  for (const Case& c : cases) {
    TextTable table;
    table.add_row(cells_from_texts({c.text}));
    EXPECT_EQ(table.render(), c.expected) << ::testing::PrintToString(std::string(c.text));
  }
}

TEST(TextTableTest, ShortRowsAreCompleted) {
  TextTable table;
  table.set_title(cells_from_texts({"a", "b", "c"}));
  table.add_row(cells_from_texts({"1"}));
  table.add_row({});
  EXPECT_EQ(table.render(), table_lines({
                                "+---+---+---+",
                                "| a | b | c |",
                                "+===+===+===+",
                                "| 1 |   |   |",
                                "+---+---+---+",
                                "|   |   |   |",
                                "+---+---+---+",
                            }));
}

TEST(TextTableTest, RowsWiderThanTitleAddColumns) {
  TextTable table;
  table.set_title(cells_from_texts({"a"}));
  table.add_row(cells_from_texts({"1", "2"}));
  EXPECT_EQ(table.render(),
            table_lines({"+---+---+", "| a |   |", "+===+===+", "| 1 | 2 |", "+---+---+"}));
}

TEST(TextTableTest, WideCharactersCountTwo) {
  TextTable table;
  table.set_title(cells_from_texts({"名前", "x"}));
  table.add_row(cells_from_texts({"ab", "e\xCC\x81"}));  // e and a combining acute accent
  EXPECT_EQ(table.render(), table_lines({
                                "+------+---+",
                                "| 名前 | x |",
                                "+======+===+",
                                "| ab   | e\xCC\x81 |",
                                "+------+---+",
                            }));
}

TEST(TextTableTest, SpanningCells) {
  struct Case {
    const char* name;
    TableRow title;
    TableRow row;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // A narrow spanning cell needs nothing of its columns: its border is room enough.
      {"narrow",
       cells_from_texts({"aa", "bb", "cc"}),
       {{"x", 3}},
       table_lines({"+----+----+----+", "| aa | bb | cc |", "+====+====+====+", "| x            |",
                    "+----+----+----+"})},
      // 11 wide over 2 columns: each column must give ⌈(11 − 3) / 2⌉ = 4.
      {"wide",
       cells_from_texts({"a", "b"}),
       {{"hello world", 2}},
       table_lines({"+------+------+", "| a    | b    |", "+======+======+", "| hello world |",
                    "+------+------+"})},
      // 10 wide over 3 columns: ⌈7 / 3⌉ = 3 each, so the cell is padded to 3 · 3 + 6 = 15.
      {"padded",
       cells_from_texts({"a", "b", "c"}),
       {{"abcdefghij", 3}},
       table_lines({"+-----+-----+-----+", "| a   | b   | c   |", "+=====+=====+=====+",
                    "| abcdefghij      |", "+-----+-----+-----+"})},
      {"after a cell",
       cells_from_texts({"k", "l", "m"}),
       {{"1", 1}, {"2", 2}},
       table_lines(
           {"+---+---+---+", "| k | l | m |", "+===+===+===+", "| 1 | 2     |", "+---+---+---+"})},
  };
  for (const Case& c : cases) {
    TextTable table;
    table.set_title(c.title);
    table.add_row(c.row);
    EXPECT_EQ(table.render(), c.expected) << c.name;
  }
}

TEST(TextTableTest, SpanningTitleCell) {
  TextTable table;
  table.set_title({{"title", 2}});
  table.add_row(cells_from_texts({"1", "2"}));
  EXPECT_EQ(table.render(),
            table_lines({"+---+---+", "| title |", "+===+===+", "| 1 | 2 |", "+---+---+"}));
}

TEST(TextTableTest, RenderAppends) {
  TextTable table;
  table.add_row(cells_from_texts({"a"}));
  std::string out = "before\n";
  table.render_to(out);
  EXPECT_EQ(out, "before\n" + table.render());
}

TEST(TextTableTest, RowsBuiltInPlaceMatchWholeRows) {
  TextTable whole;
  whole.set_title(cells_from_texts({"a", "b", "c"}));
  whole.add_row({{"1", 2}, {"x\ny", 1}});
  whole.add_row(cells_from_texts({"2"}));

  TextTable in_place;
  in_place.add_row(cells_from_texts({"stale"}));
  in_place.clear();
  in_place.start_row();
  in_place.cell_text() += "dropped";
  in_place.drop_open_text();
  EXPECT_FALSE(in_place.set_last_cell_span(2));  // no closed cell yet
  in_place.cell_text() += "1";
  in_place.end_cell();
  EXPECT_EQ(in_place.open_text(), "");
  in_place.cell_text() += "x\ny";
  EXPECT_EQ(in_place.open_text(), "x\ny");
  EXPECT_TRUE(in_place.set_last_cell_span(2));  // widens "1", not the open text
  in_place.end_cell();
  in_place.start_row();
  in_place.cell_text() += "2";
  in_place.end_cell();
  in_place.set_title_texts({"a", "b", "c"});  // a title may come after the rows
  EXPECT_EQ(in_place.render(), whole.render());
}

// A tall cell beside a wide one renders far more than its cells hold; it is handed out in
// bounded pieces that together are exactly the rendered table.
TEST(TextTableTest, WrittenInBoundedPieces) {
  TextTable table;
  table.add_row({{std::string(3000, '\n'), 1}, {std::string(3000, 'w'), 1}});
  std::string buffer;
  std::string joined;
  std::size_t pieces = 0;
  table.write_in_pieces(buffer, [&](std::string_view piece) {
    EXPECT_LE(piece.size(), kTablePieceSize);
    joined += piece;
    ++pieces;
  });
  EXPECT_GT(pieces, 1u);
  EXPECT_LE(buffer.capacity(), 2 * kTablePieceSize);
  EXPECT_EQ(joined, table.render());
  EXPECT_EQ(joined.substr(0, 7), "+--+---");
}

}  // namespace
}  // namespace velmoran
