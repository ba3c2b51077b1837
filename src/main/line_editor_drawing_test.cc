/*
 * Checks the exact bytes LineDrawing produces: a relative move back to where the line began, an
 * erase to the end of the screen, the laid-out prompt and text, and a move to the cursor. Each
 * drawing object remembers the row its cursor was left on, so the calls within one test depend on
 * those before them.
 */
#include "main/line_editor_drawing.h"

#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

LineState line(std::string text, std::size_t cursor) {
  LineState state;
  state.text = std::move(text);
  state.cursor = cursor;
  return state;
}

TEST(LineDrawing, StartsAfterWhatIsOnTheRow) {
  LineDrawing drawing(19);
  EXPECT_EQ(drawing.redraw(">> ", line("ab", 2), 80), "\r\x1b[19C\x1b[J>> ab\r\x1b[24C");
  EXPECT_EQ(drawing.redraw(">> ", line("ab", 0), 80), "\r\x1b[19C\x1b[J>> ab\r\x1b[22C");
  EXPECT_EQ(drawing.finish(">> ", line("ab", 0), 80), "\r\x1b[19C\x1b[J>> ab\r\x1b[24C\r\n");
  // A shell prompt exactly as wide as two rows leaves the cursor waiting to wrap.
  LineDrawing after_full_rows(20);
  // Twenty columns on a ten-column terminal is exactly two full rows, so a row break comes first
  // and the start column becomes 0; the next call therefore needs no break.
  EXPECT_EQ(after_full_rows.redraw(">> ", line("a", 1), 10), "\r\n\r\x1b[J>> a\r\x1b[4C");
  EXPECT_EQ(after_full_rows.redraw(">> ", line("", 0), 10), "\r\x1b[J>> \r\x1b[3C");
}

TEST(LineDrawing, WideCharactersCountTwoColumns) {
  LineDrawing drawing(0);
  // The cursor at byte 5 stands after the two-column character and the one-column "é": 3 + 2 + 1 =
  // 6.
  EXPECT_EQ(drawing.redraw(">> ", line("\xe4\xb8\xad\xc3\xa9x", 5), 80),
            "\r\x1b[J>> \xe4\xb8\xad\xc3\xa9x\r\x1b[6C");
}

TEST(LineDrawing, WrapsAndComesBackToTheFirstRow) {
  LineDrawing drawing(2);
  // Ten columns: "P>" then ">> " fills to 5, "abcde" ends the row, "fg" goes on the next.
  EXPECT_EQ(drawing.redraw(">> ", line("abcdefg", 1), 10),
            "\r\x1b[2C\x1b[J>> abcde\r\nfg\x1b[1A\r\x1b[6C");
  EXPECT_EQ(drawing.redraw(">> ", line("abcdefg", 7), 10),
            "\r\x1b[2C\x1b[J>> abcde\r\nfg\r\x1b[2C");
  // The call before left the cursor on the second row, so this redraw first moves up one row.
  EXPECT_EQ(drawing.redraw(">> ", line("a", 1), 10), "\x1b[1A\r\x1b[2C\x1b[J>> a\r\x1b[6C");
}

TEST(LineDrawing, LineFeedsOfARecalledEntryStartRows) {
  LineDrawing drawing(0);
  EXPECT_EQ(drawing.redraw(">> ", line("a\nb", 0), 80), "\r\x1b[J>> a\r\nb\x1b[1A\r\x1b[3C");
  // The tab at column 3 pads five spaces to the stop at 8, so the cursor after "x" is at column 9.
  EXPECT_EQ(drawing.redraw(">> ", line("\tx", 2), 80), "\r\x1b[J>>      x\r\x1b[9C");
}

TEST(LineDrawing, ControlCharactersShowInCaretNotation) {
  LineDrawing drawing(0);
  // Byte 3 is after "a\rb", which is four columns once "\r" becomes "^M": 3 + 4 = 7.
  EXPECT_EQ(drawing.redraw(">> ", line("a\rb\x1b[2J\x7f", 3), 80),
            "\r\x1b[J>> a^Mb^[[2J^?\r\x1b[7C");
}

}  // namespace
}  // namespace velmoran
