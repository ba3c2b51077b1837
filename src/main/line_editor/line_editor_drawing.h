// How the edited line appears on the terminal: the prompt and the text laid out from the
// column where the line starts, wrapped at the terminal's width, with the cursor placed.
// Only relative cursor moves are used, so the text before the line stays as it is.
//
// A line taller than the screen is drawn a screen at a time, the rows around the cursor:
// rows that scrolled off the top cannot be reached again by moving up. After a change of
// size the rows already drawn are taken to stay as they were, cut at the new width rather
// than wrapped again, as xterm, VT100 terminals and the linux console keep them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "main/line_editor/line_editor_terminal.h"

namespace velmoran {

inline constexpr std::size_t kTabStop = 8;

class LineDrawing {
 public:
  // `before_line`: what stands on the terminal's row before the line, the shell's prompt;
  // the cursor is just after it when the line begins.
  explicit LineDrawing(std::string_view before_line);

  // The bytes that erase the line drawn before, draw `prompt` and `text`, and put the cursor
  // at `cursor` (a byte offset in `text`), on a terminal of `size`.
  std::string redraw(std::string_view prompt, std::string_view text, std::size_t cursor,
                     TerminalSize size);

  // The bytes that redraw the line with the cursor at its end and go to the next row, for
  // a line that is done.
  std::string finish(std::string_view prompt, std::string_view text, TerminalSize size);

  // The bytes that clear the screen and write what stood before the line at its top; the
  // next redraw draws the line after it.
  std::string clear_screen();

  // The bytes that write what stood before the line again, from the start of the cursor's
  // row, for a line that the screen no longer shows where it was drawn (the shell of a job
  // that was stopped wrote below it); the next redraw draws the line after it.
  std::string start_on_new_row();

 private:
  // Forgets where the line was drawn and gives `lead`, then what stands before the line, to
  // be written again.
  std::string restart(std::string_view lead);
  // Where the line begins, settled at the first drawing at `columns`.
  void place(std::size_t columns, std::string& out);
  // What stands before the line on its first row, drawn again when that row is.
  std::string_view before_on_row() const;

  std::string before_line_;
  std::size_t start_column_ = 0;  // of the line on the first row of its drawing
  bool placed_ = false;
  std::size_t columns_ = 0;     // the width of the last drawing
  std::size_t cursor_row_ = 0;  // the row of the cursor, counted from the line's first row
  std::size_t top_row_ = 0;     // the row drawn at the top of the drawing's area
};

}  // namespace velmoran
