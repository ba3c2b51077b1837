#include "main/line_editor/line_editor_drawing.h"

#include <algorithm>
#include <vector>

#include "common/text/display_width.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

struct Spot {
  std::size_t row = 0;
  std::size_t column = 0;
};

// Lays text out from a spot and follows where the terminal's cursor goes. A row that is full
// is ended by an explicit "\r\n", so the cursor never rests in the terminal's pending-wrap
// state, whose handling differs between terminals.
class Layout {
 public:
  Layout(Spot start, std::size_t columns) : spot_(start), columns_(columns) {}

  void put(std::string_view text) {
    while (!text.empty()) {
      const std::size_t length = decode_utf8(text).length;
      put_character(text.substr(0, length));
      text.remove_prefix(length);
    }
  }

  Spot spot() const { return spot_; }

  // The bytes of rows `first` to `last`, without the row break after the last.
  std::string_view rows(std::size_t first, std::size_t last) const {
    const std::size_t begin = first == 0 ? 0 : breaks_[first - 1] + 2;
    const std::size_t end = last < breaks_.size() ? breaks_[last] : out_.size();
    return std::string_view(out_).substr(begin, end - begin);
  }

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
    breaks_.push_back(out_.size());
    out_ += "\r\n";
    ++spot_.row;
    spot_.column = 0;
  }

  Spot spot_;
  std::size_t columns_;
  std::string out_;
  std::vector<std::size_t> breaks_;  // where each "\r\n" stands in out_
};

void move_up(std::string& out, std::size_t rows) {
  if (rows > 0) out += "\x1b[" + std::to_string(rows) + "A";
}

void move_to_column(std::string& out, std::size_t column) {
  out += '\r';
  if (column > 0) out += "\x1b[" + std::to_string(column) + "C";
}

// The first row to draw of a line whose rows run to `last_row`: the one drawn before where
// that still shows the cursor, so that the drawing moves only when the cursor leaves it.
std::size_t top_row_for(std::size_t previous, std::size_t cursor_row, std::size_t last_row,
                        std::size_t screen_rows) {
  if (last_row < screen_rows) return 0;
  std::size_t top = std::min(previous, last_row + 1 - screen_rows);
  if (cursor_row < top) top = cursor_row;
  if (cursor_row >= top + screen_rows) top = cursor_row + 1 - screen_rows;
  return top;
}

}  // namespace

LineDrawing::LineDrawing(std::string_view before_line) : before_line_(before_line) {}

void LineDrawing::place(std::size_t columns, std::string& out) {
  const std::size_t width = display_width(before_line_);
  start_column_ = width % columns;
  if (width > 0 && start_column_ == 0) {
    // What stands before the line fills its last row: the terminal's cursor waits at that
    // row's end until the next character wraps it, so a carriage return would go back over
    // that row. Going to the next row first makes the start certain.
    out += "\r\n";
  }
  placed_ = true;
  columns_ = columns;
}

std::string_view LineDrawing::before_on_row() const {
  const std::string_view text = before_line_;
  std::size_t at = text.size();
  std::size_t width = 0;
  while (at > 0 && width < start_column_) {
    std::size_t start = at - 1;
    while (start > 0 && is_utf8_continuation_byte(static_cast<unsigned char>(text[start]))) {
      --start;
    }
    width += display_width(text.substr(start, at - start));
    at = start;
  }
  return text.substr(at);
}

std::string LineDrawing::redraw(std::string_view prompt, std::string_view text, std::size_t cursor,
                                TerminalSize size) {
  const std::size_t columns = std::max<std::size_t>(size.columns, 2);
  const std::size_t screen_rows = std::max<std::size_t>(size.rows, 1);
  std::string out;
  move_up(out, cursor_row_ - top_row_);
  if (!placed_) {
    place(columns, out);
  } else if (columns != columns_) {
    columns_ = columns;
    if (start_column_ >= columns) {
      // The row the line began on was cut short: the line begins again on the row below.
      if (top_row_ == 0) out += "\r\n";
      start_column_ = 0;
    }
  }
  Layout layout(Spot{0, start_column_}, columns);
  layout.put(prompt);
  layout.put(text.substr(0, cursor));
  const Spot cursor_spot = layout.spot();
  layout.put(text.substr(cursor));
  const std::size_t last_row = layout.spot().row;
  const std::size_t top = top_row_for(top_row_, cursor_spot.row, last_row, screen_rows);
  const std::size_t last_drawn = std::min(last_row, top + screen_rows - 1);
  if (top == 0 && top_row_ == 0) {
    move_to_column(out, start_column_);
    out += "\x1b[J";
  } else {
    out += "\r\x1b[J";
    if (top == 0) out += before_on_row();
  }
  out += layout.rows(top, last_drawn);
  move_up(out, last_drawn - cursor_spot.row);
  move_to_column(out, cursor_spot.column);
  cursor_row_ = cursor_spot.row;
  top_row_ = top;
  return out;
}

std::string LineDrawing::finish(std::string_view prompt, std::string_view text, TerminalSize size) {
  std::string out = redraw(prompt, text, text.size(), size);
  out += "\r\n";
  cursor_row_ = 0;
  top_row_ = 0;
  return out;
}

std::string LineDrawing::clear_screen() { return restart("\x1b[H\x1b[2J"); }

std::string LineDrawing::start_on_new_row() { return restart("\r"); }

std::string LineDrawing::restart(std::string_view lead) {
  placed_ = false;
  cursor_row_ = 0;
  top_row_ = 0;
  // Appended rather than added to a literal: GCC 12 takes the insertion at the front that
  // `literal + string` makes for an overlapping copy and warns (-Wrestrict).
  std::string bytes(lead);
  bytes += before_line_;
  return bytes;
}

}  // namespace velmoran
