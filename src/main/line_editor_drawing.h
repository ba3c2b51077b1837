// How the edited line appears on the terminal: the prompt and the text laid out from the
// column where the line starts, wrapped at the terminal's width, with the cursor placed. Only
// relative cursor moves are used, so the text before the start column stays as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "main/line_editor_keys.h"

namespace velmoran {

inline constexpr std::size_t kTabStop = 8;

class LineDrawing {
 public:
  // `start_column`: where the terminal's cursor stands on its row when the line begins.
  explicit LineDrawing(std::size_t start_column) : start_column_(start_column) {}

  // The bytes that erase the line drawn before, draw `prompt` and the line, and put the
  // cursor at the state's cursor, on a terminal `columns` wide.
  std::string redraw(std::string_view prompt, const LineState& state, std::size_t columns);

  // The bytes that redraw the line with the cursor at its end and go to the next row, for
  // a line that is done.
  std::string finish(std::string_view prompt, const LineState& state, std::size_t columns);

 private:
  std::size_t start_column_;
  std::size_t cursor_row_ = 0;  // rows below the row where the line began
};

}  // namespace velmoran
