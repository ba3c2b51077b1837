#include "common/text/text_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/allocation_cap_test_util.h"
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

// A border line wider than the one kept built is written in pieces: the same line.
TEST(TextTableTest, AWideBorderIsTheSameLine) {
  constexpr std::size_t kWide = 70000;
  TextTable table;
  table.set_title(cells_from_texts({"t", "u"}));
  table.add_row(cells_from_texts({std::string(kWide, 'a'), "b"}));
  table.add_row(cells_from_texts({"c", std::string(kWide, 'd')}));
  const auto border = [&](char fill) {
    return "+" + std::string(kWide + 2, fill) + "+" + std::string(kWide + 2, fill) + "+";
  };
  const std::string pad(kWide - 1, ' ');
  const std::vector<std::string> lines = {
      border('-'), "| t" + pad + " | u" + pad + " |",
      border('='), "| " + std::string(kWide, 'a') + " | b" + pad + " |",
      border('-'), "| c" + pad + " | " + std::string(kWide, 'd') + " |",
      border('-'),
  };
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  EXPECT_TRUE(table.render() == expected);  // too long to print when it differs
}

// A title (when there is one) and rows, filled into a table as a batch fills it: in place.
struct Layout {
  const char* name;
  std::optional<TableRow> title;
  std::vector<TableRow> rows;
};

void fill_layout(const Layout& layout, TextTable& table) {
  table.clear();
  if (layout.title) table.set_title(*layout.title);
  for (const TableRow& row : layout.rows) table.add_row(row);
}

std::string render_whole(const Layout& layout) {
  TextTable table;
  fill_layout(layout, table);
  return table.render();
}

// What write_filled wrote, how often it filled the table, how many pieces it wrote while
// a fill was still going on, and the row it refused.
struct Written {
  std::string text;
  int fills = 0;
  std::size_t pieces_while_filling = 0;
  std::optional<RowTextOverflow> refused;
};

// `fail` makes every fill give a failure after it has filled all its rows. The fill goes on
// after a refused row, as a careless one would.
Written write_layout(const Layout& layout, std::size_t budget, bool fail = false,
                     std::size_t row_bound = kRowTextBound) {
  TextTable table;
  std::string buffer;
  Written written;
  bool filling = false;
  const Result<std::optional<int>, RowTextOverflow> filled = table.write_filled(
      budget, row_bound, buffer,
      [&](std::string_view piece) {
        EXPECT_LE(piece.size(), kTablePieceSize);
        written.text += piece;
        if (filling) ++written.pieces_while_filling;
      },
      [&]() -> std::optional<int> {
        ++written.fills;
        filling = true;
        fill_layout(layout, table);
        filling = false;
        if (fail) return std::nullopt;
        return 1;
      });
  if (filled.ok()) {
    EXPECT_EQ(filled->has_value(), !fail) << layout.name;
  } else {
    written.refused = filled.error();
  }
  EXPECT_EQ(table.render(), "+\n+\n") << layout.name << ": the table is left empty";
  return written;
}

std::vector<Layout> layouts() {
  std::vector<TableRow> growing;  // the widest cell comes last, long after the first rows
  for (std::size_t i = 0; i < 300; ++i) {
    growing.push_back(cells_from_texts({std::to_string(i), std::string(i % 7, 'x')}));
  }
  growing.push_back({{"a wide cell across both columns at the end", 2}});
  std::vector<TableRow> tall;
  for (int i = 0; i < 50; ++i) {
    tall.push_back(cells_from_texts({"a\nb\r\nc", "名前", "e\xCC\x81"}));
  }
  return {
      {"title and rows",
       cells_from_texts({"id", "name"}),
       {cells_from_texts({"1", "alice"}), cells_from_texts({"22", "bo"})}},
      {"no title", std::nullopt, {cells_from_texts({"a"}), cells_from_texts({"b"})}},
      {"title only", cells_from_texts({"a", "b"}), {}},
      {"nothing", std::nullopt, {}},
      {"empty title and rows", TableRow{}, {{}, {}}},
      {"multi-line cells",
       cells_from_texts({"k", "v"}),
       {cells_from_texts({"x", "one\r\ntwo\nthree\n"}), cells_from_texts({"a\n\nb", ""})}},
      {"short rows", cells_from_texts({"a", "b", "c"}), {cells_from_texts({"1"}), {}}},
      {"rows wider than the title", cells_from_texts({"a"}), {cells_from_texts({"1", "2"})}},
      {"spanning title", TableRow{{"title", 2}}, {cells_from_texts({"1", "2"})}},
      {"growing", cells_from_texts({"n", "x"}), growing},
      {"tall and wide characters", cells_from_texts({"lines", "wide", "combining"}), tall},
  };
}

// However small its budget, a table filled twice writes what the whole table renders.
TEST(TextTableTest, BothLayoutsWriteWhatTheWholeTableRenders) {
  for (const Layout& layout : layouts()) {
    const std::string whole = render_whole(layout);
    const Written once = write_layout(layout, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(once.text, whole) << layout.name;
    EXPECT_EQ(once.fills, 1) << layout.name;
    for (const std::size_t budget : {std::size_t{0}, std::size_t{100}, std::size_t{2000}}) {
      EXPECT_EQ(write_layout(layout, budget).text, whole) << layout.name << " within " << budget;
    }
    if (layout.rows.size() > 1) {
      EXPECT_EQ(write_layout(layout, 0).fills, 2) << layout.name;
    }
  }
}

// Past its budget a table keeps no more than a budget's worth of rows: the second fill
// writes them while it goes on.
TEST(TextTableTest, ALargeTableIsWrittenWhileItIsFilledTheSecondTime) {
  Layout many{"many", cells_from_texts({"id", "name"}), {}};
  for (int i = 0; i < 20000; ++i) many.rows.push_back(cells_from_texts({std::to_string(i), "n"}));
  const Written written = write_layout(many, 4096);
  EXPECT_EQ(written.fills, 2);
  EXPECT_GT(written.pieces_while_filling, 100u);
  EXPECT_TRUE(written.text == render_whole(many));  // too long to print when it differs
}

TEST(TextTableTest, AFillThatFailsWritesNothingInEitherLayout) {
  for (const Layout& layout : layouts()) {
    for (const std::size_t budget : {std::size_t{0}, std::numeric_limits<std::size_t>::max()}) {
      const Written written = write_layout(layout, budget, /*fail=*/true);
      EXPECT_EQ(written.text, "") << layout.name;
      EXPECT_EQ(written.fills, 1) << layout.name;
    }
  }
}

// A row is measured by the bytes of its own cells, not by the rows kept before it; the first
// row past the bound is refused in either layout, and nothing of the table is written.
TEST(TextTableTest, TheFirstRowPastItsBoundIsRefusedInEitherLayout) {
  const std::string ten(10, 'x');
  std::vector<TableRow> many(30, cells_from_texts({ten}));
  std::vector<TableRow> one_too_long = many;
  one_too_long.push_back(cells_from_texts({ten + "y"}));
  one_too_long.push_back(cells_from_texts({"after"}));
  struct Case {
    Layout layout;
    std::optional<std::size_t> refused;
  };
  const std::vector<Case> cases = {
      {{"at the bound", cells_from_texts({"12345", "67890"}), {cells_from_texts({ten})}}, {}},
      {{"30 rows at the bound", cells_from_texts({"n"}), many}, {}},
      {{"line feeds count", std::nullopt, {cells_from_texts({"a\nb\r\nc\n", "\n\n\n\n"})}}, 1},
      {{"cells of a row add up", std::nullopt, {cells_from_texts({"123456", "12345"})}}, 1},
      {{"after 30 rows", cells_from_texts({"n"}), one_too_long}, 31},
      {{"the title", cells_from_texts({ten + "y"}), {cells_from_texts({"1"})}}, 0},
  };
  for (const Case& c : cases) {
    const std::size_t budgets[] = {0, 25, std::numeric_limits<std::size_t>::max()};
    for (const std::size_t budget : budgets) {
      const Written written = write_layout(c.layout, budget, /*fail=*/false, 10);
      if (c.refused) {
        EXPECT_EQ(written.refused, (RowTextOverflow{*c.refused, 10})) << c.layout.name;
        EXPECT_EQ(written.text, "") << c.layout.name;
        EXPECT_EQ(written.fills, 1) << c.layout.name;
      } else {
        EXPECT_EQ(written.refused, std::nullopt) << c.layout.name;
        EXPECT_EQ(written.text, render_whole(c.layout)) << c.layout.name;
      }
    }
  }
}

// The row is refused when the cell that passes the bound closes; the table then takes nothing
// more, and a fill can stop on refused().
TEST(TextTableTest, ARowIsRefusedWhenTheCellPastTheBoundCloses) {
  TextTable table;
  std::string buffer;
  const Result<bool, RowTextOverflow> filled = table.write_filled(
      0, 4, buffer, [](std::string_view) { ADD_FAILURE() << "a refused table is written"; },
      [&] {
        table.clear();
        table.start_row();
        table.cell_text() += "abcd";
        table.end_cell();
        table.cell_text() += "e";
        EXPECT_FALSE(table.refused()) << "an open text is not yet the row's";
        table.end_cell();
        EXPECT_TRUE(table.refused());
        EXPECT_FALSE(table.set_last_cell_span(2));
        table.start_row();
        table.cell_text() += "f";
        table.end_cell();
        EXPECT_EQ(table.open_text(), "");
        return true;
      });
  ASSERT_FALSE(filled.ok());
  EXPECT_EQ(filled.error(), (RowTextOverflow{1, 4}));
  // Outside write_filled no row is refused.
  table.add_row(cells_from_texts({"abcdefgh"}));
  EXPECT_FALSE(table.refused());
}

// The bound given is at most the production one, which a cell of that many bytes and one
// more passes.
TEST(TextTableTest, NoRowHoldsMoreThanTheProductionBound) {
  const Layout layout{
      "one long cell", std::nullopt, {cells_from_texts({std::string(kRowTextBound + 1, 'x')})}};
  const Written written =
      write_layout(layout, 0, /*fail=*/false, std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(written.refused, (RowTextOverflow{1, kRowTextBound}));
}

// Memory follows one row and one piece, not all columns together: four rows, each wide in a
// column of its own and None elsewhere, are written under a cap on what they hold that their
// border line, as wide as the four, would pass; the padding of the None cells is as wide.
TEST(TextTableTest, BordersAndPaddingAreWrittenInPieces) {
  constexpr std::size_t kWide = std::size_t{3} << 19;
  Layout diagonal{"diagonal", std::nullopt, {}};
  for (std::size_t row = 0; row < 4; ++row) {
    std::vector<std::string> texts(4, "None");
    texts[row] = std::string(kWide, 'x');
    diagonal.rows.push_back(cells_from_texts(std::move(texts)));
  }
  TextTable table;
  std::string buffer;
  std::vector<std::string> pieces;
  {
    const ::velmoran::testing::AllocationCap cap(kTablePieceSize + kWide);
    const Result<bool, RowTextOverflow> filled = table.write_filled(
        0, kRowTextBound, buffer, [&](std::string_view piece) { pieces.emplace_back(piece); },
        [&] {
          fill_layout(diagonal, table);
          return true;
        });
    ASSERT_TRUE(filled.ok());
  }
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  EXPECT_TRUE(joined == render_whole(diagonal));  // too long to print when it differs
  EXPECT_EQ(joined.size(), 9 * (4 * (kWide + 3) + 2));
}

// What a fill held as it began, beyond what was held as the table was written, and the most
// it held beyond that.
struct FillCharge {
  std::int64_t held_at_start = 0;
  std::size_t peak = 0;
};

// A row growing by 1 MiB at a time to `size` bytes, closed as cells or looked at by a writer,
// then a short row, unless the table refuses the long one first; the sizes at which its text
// moved once it was long, the rooms it moved to, the bytes the table wrote, what each fill
// held and the most held in all.
struct LongRow {
  std::optional<RowTextOverflow> refused;
  std::vector<std::size_t> moved_at;
  std::vector<std::size_t> moved_to;
  std::size_t written = 0;
  std::array<FillCharge, 2> fills;
  std::size_t peak = 0;
};

void fill_long_row(TextTable& table, bool by_cells, std::size_t size, LongRow& row) {
  const std::string mib(std::size_t{1} << 20, 'x');
  table.clear();
  table.start_row();
  std::string& text = table.cell_text();
  bool full = false;
  while (!table.refused() && !full && text.size() < size) {
    const bool long_text = text.size() > kLongCellText;
    const char* const before = text.data();
    text.append(mib, 0, std::min(mib.size(), size - text.size()));
    if (by_cells) {
      table.end_cell();
    } else {
      full = cell_text_full(text);
    }
    if (!long_text || text.data() == before || table.refused()) continue;
    row.moved_at.push_back(text.size());
    row.moved_to.push_back(text.capacity());
  }
  if (!by_cells) table.end_cell();
  table.add_row(cells_from_texts({"short"}));
}

LongRow grow_long_row(bool by_cells, std::size_t size) {
  TextTable table;
  std::string buffer;
  buffer.reserve(kTablePieceSize);
  LongRow row;
  std::size_t fill = 0;
  const BatchBudget account({.bytes = std::numeric_limits<std::size_t>::max()});
  const Result<bool, RowTextOverflow> filled = table.write_filled(
      kTableHeldBudget, kRowTextBound, buffer,
      [&](std::string_view piece) { row.written += piece.size(); },
      [&] {
        row.moved_at.clear();
        row.moved_to.clear();
        FillCharge& charge = row.fills.at(fill++);
        charge.held_at_start = account.held();
        const ::velmoran::testing::AllocationPeak peak;
        fill_long_row(table, by_cells, size, row);
        charge.peak = peak.bytes();
        return true;
      });
  if (!filled.ok()) row.refused = filled.error();
  row.peak = static_cast<std::size_t>(account.peak());
  return row;
}

// A row growing to the cap by a writer's looks or by its cells' ends grows by steps once it is
// long, from a text of at most twice kLongCellText and the most a writer writes between two
// looks: each room holds at most half again what the text held and a look's room, until the
// text passes a third of the room of the longest row, which it then moves into, never a
// buffer twice the text's size near the cap.
TEST(TextTableTest, ALongRowGrowsBySteps) {
  for (const bool by_cells : {false, true}) {
    SCOPED_TRACE(by_cells ? "cells of 1 MiB" : "a writer's looks every 1 MiB");
    const LongRow row = grow_long_row(by_cells, kCellTextRoom);
    EXPECT_EQ(row.refused, (RowTextOverflow{1, kRowTextBound}));
    ASSERT_GT(row.moved_to.size(), 1u);
    EXPECT_LE(row.moved_at.front(), 2 * (kLongCellText + kTextBetweenLooks));
    EXPECT_EQ(row.moved_to.back(), kCellTextRoom);
    for (std::size_t i = 0; i < row.moved_to.size(); ++i) {
      EXPECT_EQ(row.moved_to[i], long_text_room(row.moved_at[i] + kTextBetweenLooks)) << i;
      if (row.moved_to[i] < kCellTextRoom) {
        EXPECT_LE(row.moved_to[i], 3 * (row.moved_at[i] + kTextBetweenLooks) / 2) << i;
      } else {
        EXPECT_GT(row.moved_at[i], kCellTextRoom / 3) << i;
      }
    }
  }
}

TEST(TextTableTest, TheRoomsOfALongTextGrowByHalf) {
  struct Case {
    std::size_t size;
    std::size_t room;
  };
  constexpr std::size_t kMib = std::size_t{1} << 20;
  const Case cases[] = {
      {0, kLongCellText},
      {kLongCellText, kLongCellText},
      {kLongCellText + 1, 24 * kMib},
      {24 * kMib, 24 * kMib},
      {24 * kMib + 1, 36 * kMib},
      {121 * kMib + kMib / 2, 121 * kMib + kMib / 2},
      {121 * kMib + kMib / 2 + 1, kCellTextRoom},
      {kCellTextRoom, kCellTextRoom},
      {kCellTextRoom + 1, kCellTextRoom},
  };
  for (const Case& c : cases) EXPECT_EQ(long_text_room(c.size), c.room) << c.size;
}

// A long row is charged about what it holds, not the room of the longest row; it prints whole.
TEST(TextTableTest, ALongRowIsChargedAboutWhatItHolds) {
  constexpr std::size_t kRow = std::size_t{40} << 20;
  for (const bool by_cells : {false, true}) {
    SCOPED_TRACE(by_cells ? "cells of 1 MiB" : "a writer's looks every 1 MiB");
    const LongRow row = grow_long_row(by_cells, kRow);
    EXPECT_EQ(row.refused, std::nullopt);
    // Borders, the long row, a border, the short row and a border, each as wide as the row.
    const std::size_t cells = by_cells ? kRow >> 20 : 1;
    EXPECT_EQ(row.written, 5 * (kRow + 3 * cells + 2));
    EXPECT_LE(row.peak, 3 * kRow);
  }
}

// The second fill begins as the first began, the longest row's room given back, and holds no
// more than the first at its most.
TEST(TextTableTest, TheSecondFillOfALongRowHoldsNoMoreThanTheFirst) {
  constexpr std::size_t kRow = std::size_t{40} << 20;
  // The column widths and the records of cells and rows, kept between the fills.
  constexpr std::int64_t kKept = std::int64_t{64} << 10;
  for (const bool by_cells : {false, true}) {
    SCOPED_TRACE(by_cells ? "cells of 1 MiB" : "a writer's looks every 1 MiB");
    const LongRow row = grow_long_row(by_cells, kRow);
    const FillCharge& first = row.fills[0];
    const FillCharge& second = row.fills[1];
    EXPECT_LE(second.held_at_start, first.held_at_start + kKept);
    EXPECT_LE(second.held_at_start + static_cast<std::int64_t>(second.peak),
              first.held_at_start + static_cast<std::int64_t>(first.peak) + kKept);
  }
}

// A row of as many bytes as a row may hold prints; one more byte is refused with the row.
TEST(TextTableTest, ARowAtTheProductionBoundPrintsAndOneByteMoreIsRefused) {
  const LongRow at = grow_long_row(/*by_cells=*/false, kRowTextBound);
  EXPECT_EQ(at.refused, std::nullopt);
  EXPECT_EQ(at.written, 5 * (kRowTextBound + 5));
  const LongRow past = grow_long_row(/*by_cells=*/false, kRowTextBound + 1);
  EXPECT_EQ(past.refused, (RowTextOverflow{1, kRowTextBound}));
  EXPECT_EQ(past.written, 0u);
}

}  // namespace
}  // namespace velmoran
