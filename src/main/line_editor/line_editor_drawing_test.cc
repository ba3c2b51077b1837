#include "main/line_editor/line_editor_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/terminal_screen_test_util.h"

namespace velmoran {
namespace {

constexpr TerminalSize k80Columns{80, 24};
constexpr TerminalSize k10Columns{10, 24};

// What stands before the line: `width` columns of it.
std::string before(std::size_t width) { return std::string(width, 'p'); }

TEST(LineDrawing, StartsAfterWhatIsOnTheRow) {
  LineDrawing drawing(before(19));
  EXPECT_EQ(drawing.redraw(">> ", "ab", 2, k80Columns), "\r\x1b[19C\x1b[J>> ab\r\x1b[24C");
  EXPECT_EQ(drawing.redraw(">> ", "ab", 0, k80Columns), "\r\x1b[19C\x1b[J>> ab\r\x1b[22C");
  EXPECT_EQ(drawing.finish(">> ", "ab", k80Columns), "\r\x1b[19C\x1b[J>> ab\r\x1b[24C\r\n");
  // A shell prompt exactly as wide as two rows leaves the cursor waiting to wrap.
  LineDrawing after_full_rows(before(20));
  EXPECT_EQ(after_full_rows.redraw(">> ", "a", 1, k10Columns), "\r\n\r\x1b[J>> a\r\x1b[4C");
  EXPECT_EQ(after_full_rows.redraw(">> ", "", 0, k10Columns), "\r\x1b[J>> \r\x1b[3C");
}

TEST(LineDrawing, WideCharactersCountTwoColumns) {
  LineDrawing drawing("");
  EXPECT_EQ(drawing.redraw(">> ", "\xe4\xb8\xad\xc3\xa9x", 5, k80Columns),
            "\r\x1b[J>> \xe4\xb8\xad\xc3\xa9x\r\x1b[6C");
}

TEST(LineDrawing, WrapsAndComesBackToTheFirstRow) {
  LineDrawing drawing(before(2));
  // Ten columns: "P>" then ">> " fills to 5, "abcde" ends the row, "fg" goes on the next.
  EXPECT_EQ(drawing.redraw(">> ", "abcdefg", 1, k10Columns),
            "\r\x1b[2C\x1b[J>> abcde\r\nfg\x1b[1A\r\x1b[6C");
  EXPECT_EQ(drawing.redraw(">> ", "abcdefg", 7, k10Columns),
            "\r\x1b[2C\x1b[J>> abcde\r\nfg\r\x1b[2C");
  EXPECT_EQ(drawing.redraw(">> ", "a", 1, k10Columns), "\x1b[1A\r\x1b[2C\x1b[J>> a\r\x1b[6C");
}

TEST(LineDrawing, LineFeedsOfARecalledEntryStartRows) {
  LineDrawing drawing("");
  EXPECT_EQ(drawing.redraw(">> ", "a\nb", 0, k80Columns), "\r\x1b[J>> a\r\nb\x1b[1A\r\x1b[3C");
  EXPECT_EQ(drawing.redraw(">> ", "\tx", 2, k80Columns), "\r\x1b[J>>      x\r\x1b[9C");
}

TEST(LineDrawing, ControlCharactersShowInCaretNotation) {
  LineDrawing drawing("");
  EXPECT_EQ(drawing.redraw(">> ", "a\rb\x1b[2J\x7f", 3, k80Columns),
            "\r\x1b[J>> a^Mb^[[2J^?\r\x1b[7C");
}

// The drawing on a terminal of `size`, after `before` was written on its first row.
class DrawnScreen {
 public:
  DrawnScreen(std::string_view before, TerminalSize size)
      : drawing_(before), size_(size), screen_(size.columns, size.rows) {
    screen_.feed(before);
  }

  void draw(std::string_view text, std::size_t cursor) {
    screen_.feed(drawing_.redraw(">> ", text, cursor, size_));
  }
  void resize(TerminalSize size) {
    size_ = size;
    screen_.resize(size.columns, size.rows);
  }
  void clear() { screen_.feed(drawing_.clear_screen()); }
  void start_on_new_row() { screen_.feed(drawing_.start_on_new_row()); }
  // What another program writes on the terminal.
  void write_over(std::string_view bytes) { screen_.feed(bytes); }

  std::vector<std::string> rows() const { return screen_.rows(); }
  std::pair<std::size_t, std::size_t> cursor() const {
    return {screen_.cursor_row(), screen_.cursor_column()};
  }

 private:
  LineDrawing drawing_;
  TerminalSize size_;
  velmoran::testing::TerminalScreen screen_;
};

using Rows = std::vector<std::string>;
using Cursor = std::pair<std::size_t, std::size_t>;

TEST(LineDrawing, LineTallerThanTheScreenShowsTheRowsAroundTheCursor) {
  // Ten columns, four rows: "pp>> " and 40 letters take five rows.
  const std::string text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  DrawnScreen screen("pp", {10, 4});
  screen.draw(text, text.size());
  EXPECT_EQ(screen.rows(), (Rows{"fghijklmno", "pqrstuvwxy", "zABCDEFGHI", "JKLMN"}));
  EXPECT_EQ(screen.cursor(), (Cursor{3, 5}));
  // Home: the first rows come back, the text before the line with them.
  screen.draw(text, 0);
  EXPECT_EQ(screen.rows(), (Rows{"pp>> abcde", "fghijklmno", "pqrstuvwxy", "zABCDEFGHI"}));
  EXPECT_EQ(screen.cursor(), (Cursor{0, 5}));
  // Moving within the rows shown keeps them.
  screen.draw(text, 20);
  EXPECT_EQ(screen.rows(), (Rows{"pp>> abcde", "fghijklmno", "pqrstuvwxy", "zABCDEFGHI"}));
  EXPECT_EQ(screen.cursor(), (Cursor{2, 5}));
  screen.draw(text, 39);
  EXPECT_EQ(screen.rows(), (Rows{"fghijklmno", "pqrstuvwxy", "zABCDEFGHI", "JKLMN"}));
  EXPECT_EQ(screen.cursor(), (Cursor{3, 4}));
  screen.draw(text, 4);
  EXPECT_EQ(screen.rows(), (Rows{"pp>> abcde", "fghijklmno", "pqrstuvwxy", "zABCDEFGHI"}));
  EXPECT_EQ(screen.cursor(), (Cursor{0, 9}));
}

TEST(LineDrawing, NarrowerTerminalIsDrawnAtItsWidth) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz";
  DrawnScreen screen("pp", {20, 6});
  screen.draw(text, text.size());
  EXPECT_EQ(screen.rows(), (Rows{"pp>> abcdefghijklmno", "pqrstuvwxyz"}));
  screen.resize({10, 6});
  EXPECT_EQ(screen.rows(), (Rows{"pp>> abcde", "pqrstuvwxy"}));
  screen.draw(text, text.size() - 1);
  EXPECT_EQ(screen.rows(), (Rows{"pp>> abcde", "fghijklmno", "pqrstuvwxy", "z"}));
  EXPECT_EQ(screen.cursor(), (Cursor{3, 0}));
  // Wider again: the rows drawn stay, the line takes fewer.
  screen.resize({30, 6});
  screen.draw(text, text.size());
  EXPECT_EQ(screen.rows(), (Rows{"pp>> abcdefghijklmnopqrstuvwxy", "z"}));
  EXPECT_EQ(screen.cursor(), (Cursor{1, 1}));
}

TEST(LineDrawing, LineBeginsBelowWhatANarrowerTerminalCutShort) {
  DrawnScreen screen("root@velmoran [2]> ", {40, 6});
  screen.draw("ab", 2);
  EXPECT_EQ(screen.rows(), (Rows{"root@velmoran [2]> >> ab"}));
  screen.resize({10, 6});
  screen.draw("abc", 3);
  EXPECT_EQ(screen.rows(), (Rows{"root@velmo", ">> abc"}));
  EXPECT_EQ(screen.cursor(), (Cursor{1, 6}));
}

TEST(LineDrawing, ClearedScreenShowsTheTextBeforeTheLineAndTheLine) {
  DrawnScreen screen("pp", {10, 4});
  screen.draw("abcdefghij", 3);
  screen.clear();
  EXPECT_EQ(screen.rows(), (Rows{"pp"}));
  screen.draw("abcdefghij", 3);
  EXPECT_EQ(screen.rows(), (Rows{"pp>> abcde", "fghij"}));
  EXPECT_EQ(screen.cursor(), (Cursor{0, 8}));
}

// A job stopped at its prompt: the line is left with the cursor at its end, its shell writes
// below it, and once brought back the line is drawn whole under what the shell wrote.
TEST(LineDrawing, LineStartsAgainOnTheRowItIsBroughtBackTo) {
  DrawnScreen screen("pp", {10, 8});
  screen.draw("abcdefghij", 10);
  screen.write_over("\r\n[1] Stop\r\n$ fg\r\n");
  screen.start_on_new_row();
  screen.draw("abcdefghij", 3);
  EXPECT_EQ(screen.rows(),
            (Rows{"pp>> abcde", "fghij", "[1] Stop", "$ fg", "pp>> abcde", "fghij"}));
  EXPECT_EQ(screen.cursor(), (Cursor{4, 8}));
}

}  // namespace
}  // namespace velmoran
