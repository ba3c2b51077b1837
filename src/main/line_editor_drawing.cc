#include "main/line_editor_drawing.h"

#include <algorithm>

#include "common/text/display_width.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

struct Spot {
  std::size_t row = 0;
  std::size_t column = 0;
};

// Writes text from a spot and follows where the terminal's cursor goes. A row that is full
// is ended by an explicit "\r\n", so the cursor never rests in the terminal's pending-wrap
// state, whose handling differs between terminals.
class Layout {
 public:
  Layout(Spot start, std::size_t columns, std::string& out)
      : spot_(start), columns_(columns), out_(out) {}

  void put(std::string_view text) {
    while (!text.empty()) {
      const std::size_t length = decode_utf8(text).length;
      put_character(text.substr(0, length));
      text.remove_prefix(length);
    }
  }

  Spot spot() const { return spot_; }

 private:
  void put_character(std::string_view character) {
    if (character == "\n") return new_row();
    if (is_control(character)) {
      // A control character from a recalled entry would move the terminal's cursor; it is
      // shown in caret notation instead, as two columns.
      put_visible(std::string{'^', static_cast<char>(character[0] ^ 0x40)}, 2);
    } else if (character == "\t") {
      const std::size_t to_stop = kTabStop - spot_.column % kTabStop;
      const std::size_t spaces = std::min(to_stop, columns_ - spot_.column);
      out_.append(spaces, ' ');
      spot_.column += spaces;
    } else {
      put_visible(character, display_width(character));
    }
    if (spot_.column >= columns_) new_row();
  }

  static bool is_control(std::string_view character) {
    return character.size() == 1 && character != "\t" &&
           (static_cast<unsigned char>(character[0]) < 0x20 || character[0] == '\x7f');
  }

  void put_visible(std::string_view text, std::size_t width) {
    if (width > 0 && spot_.column + width > columns_) new_row();
    out_ += text;
    spot_.column += width;
  }

  void new_row() {
    out_ += "\r\n";
    ++spot_.row;
    spot_.column = 0;
  }

  Spot spot_;
  std::size_t columns_;
  std::string& out_;
};

void move_up(std::string& out, std::size_t rows) {
  if (rows > 0) out += "\x1b[" + std::to_string(rows) + "A";
}

void move_to_column(std::string& out, std::size_t column) {
  out += '\r';
  if (column > 0) out += "\x1b[" + std::to_string(column) + "C";
}

}  // namespace

std::string LineDrawing::redraw(std::string_view prompt, const LineState& state,
                                std::size_t columns) {
  columns = std::max<std::size_t>(columns, 2);
  std::string out;
  if (start_column_ > 0 && start_column_ % columns == 0) {
    // What stands before the line fills its last row: the terminal's cursor waits at that
    // row's end until the next character wraps it, so a carriage return would go back over
    // that row. Going to the next row first makes the start certain.
    out += "\r\n";
    start_column_ = 0;
  }
  const std::size_t start_column = start_column_ % columns;
  move_up(out, cursor_row_);
  move_to_column(out, start_column);
  out += "\x1b[J";
  Layout layout(Spot{0, start_column}, columns, out);
  layout.put(prompt);
  const std::string_view text = state.text;
  layout.put(text.substr(0, state.cursor));
  const Spot cursor = layout.spot();
  layout.put(text.substr(state.cursor));
  move_up(out, layout.spot().row - cursor.row);
  move_to_column(out, cursor.column);
  cursor_row_ = cursor.row;
  return out;
}

std::string LineDrawing::finish(std::string_view prompt, const LineState& state,
                                std::size_t columns) {
  LineState at_end = state;
  at_end.cursor = at_end.text.size();
  std::string out = redraw(prompt, at_end, columns);
  out += "\r\n";
  cursor_row_ = 0;
  return out;
}

}  // namespace velmoran
