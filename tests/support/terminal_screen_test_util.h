// A tiny terminal for tests of what the line editor draws: a grid of cells that takes the
// bytes a program writes and shows the screen they leave. It knows what the editor sends
// (text, carriage return, line feed, cursor up / down / forward / back, erase to the end of
// the screen or the line, home, erase the screen), wraps as xterm does (a character written
// in the last column leaves the cursor waiting there until the next one), scrolls at the
// bottom, and on a change of size keeps its rows as they are, cut at the new width.
// Every character takes one cell; escape sequences it does not know fail the test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmoran::testing {

class TerminalScreen {
 public:
  TerminalScreen(std::size_t columns, std::size_t rows)
      : columns_(columns), rows_(rows), cells_(rows, std::vector<std::string>(columns, " ")) {}

  void feed(std::string_view bytes) {
    pending_ += bytes;
    std::size_t at = 0;
    while (at < pending_.size()) {
      const std::size_t used = take(std::string_view(pending_).substr(at));
      if (used == 0) break;  // an unfinished sequence waits for more bytes
      at += used;
    }
    pending_.erase(0, at);
  }

  void resize(std::size_t columns, std::size_t rows) {
    if (cursor_row_ >= rows) {
      cells_.erase(cells_.begin(),
                   cells_.begin() + static_cast<std::ptrdiff_t>(cursor_row_ + 1 - rows));
      cursor_row_ = rows - 1;
    }
    cells_.resize(rows, std::vector<std::string>(columns, " "));
    for (std::vector<std::string>& row : cells_) row.resize(columns, " ");
    columns_ = columns;
    rows_ = rows;
    cursor_column_ = std::min(cursor_column_, columns - 1);
    wrap_pending_ = false;
  }

  // The rows, without the spaces at their ends and without the empty rows at the bottom.
  std::vector<std::string> rows() const {
    std::vector<std::string> shown;
    for (const std::vector<std::string>& row : cells_) {
      std::string text;
      for (const std::string& cell : row) text += cell;
      text.erase(text.find_last_not_of(' ') + 1);
      shown.push_back(text);
    }
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    return shown;
  }

  std::size_t cursor_row() const { return cursor_row_; }
  std::size_t cursor_column() const { return cursor_column_; }

 private:
  // Takes the character or sequence at the start of `bytes`; 0 when it is not whole yet.
  std::size_t take(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead == 0x1b) return take_escape(bytes);
    if (lead == '\r') {
      cursor_column_ = 0;
      wrap_pending_ = false;
      return 1;
    }
    if (lead == '\n') {
      line_feed();
      wrap_pending_ = false;
      return 1;
    }
    if (lead < 0x20 || lead == 0x7f) throw std::runtime_error("unexpected control byte");
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    if (bytes.size() < length) return 0;
    put(std::string(bytes.substr(0, length)));
    return length;
  }

  std::size_t take_escape(std::string_view bytes) {
    if (bytes.size() < 2) return 0;
    if (bytes[1] != '[') throw std::runtime_error("unexpected escape sequence");
    std::size_t end = 2;
    while (end < bytes.size() && (bytes[end] >= '0' && bytes[end] <= '9')) ++end;
    if (end == bytes.size()) return 0;
    const std::string_view number = bytes.substr(2, end - 2);
    const std::size_t count = number.empty() ? 1 : std::stoul(std::string(number));
    wrap_pending_ = false;
    switch (bytes[end]) {
      case 'A':
        cursor_row_ -= std::min(count, cursor_row_);
        break;
      case 'B':
        cursor_row_ = std::min(cursor_row_ + count, rows_ - 1);
        break;
      case 'C':
        cursor_column_ = std::min(cursor_column_ + count, columns_ - 1);
        break;
      case 'D':
        cursor_column_ -= std::min(count, cursor_column_);
        break;
      case 'H':
        cursor_row_ = 0;
        cursor_column_ = 0;
        break;
      case 'K':
        erase(cursor_row_, cursor_column_, cursor_row_ + 1);
        break;
      case 'J':
        if (number == "2") {
          erase(0, 0, rows_);
        } else {
          erase(cursor_row_, cursor_column_, rows_);
        }
        break;
      default:
        throw std::runtime_error("unexpected escape sequence");
    }
    return end + 1;
  }

  void put(std::string character) {
    if (wrap_pending_) {
      cursor_column_ = 0;
      line_feed();
      wrap_pending_ = false;
    }
    cells_[cursor_row_][cursor_column_] = std::move(character);
    if (cursor_column_ + 1 == columns_) {
      wrap_pending_ = true;
    } else {
      ++cursor_column_;
    }
  }

  void line_feed() {
    if (cursor_row_ + 1 < rows_) {
      ++cursor_row_;
      return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(columns_, " ");
  }

  // From (row, column) to the end of the row before `end_row`.
  void erase(std::size_t row, std::size_t column, std::size_t end_row) {
    for (; row < end_row; ++row, column = 0) {
      const std::string blank(1, ' ');
      std::fill(cells_[row].begin() + static_cast<std::ptrdiff_t>(column), cells_[row].end(),
                blank);
    }
  }

  std::size_t columns_;
  std::size_t rows_;
  std::vector<std::vector<std::string>> cells_;
  std::size_t cursor_row_ = 0;
  std::size_t cursor_column_ = 0;
  bool wrap_pending_ = false;
  std::string pending_;  // the start of a sequence cut between two writes
};

}  // namespace velmoran::testing
