// The text table that every result path prints: bordered, left-aligned, multi-line cells,
// cells that span several columns, widths measured in terminal columns.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmoran {

// One cell: its text (line feeds split it into lines) and how many columns it covers.
struct TableCell {
  std::string text;
  std::size_t span = 1;
};

using TableRow = std::vector<TableCell>;

// The cells of a row made from texts, one span-1 cell per text.
TableRow cells_from_texts(std::vector<std::string> texts);

// A table: an optional title row and a list of rows. The whole table is rendered into one
// buffer so that it reaches the terminal in one write.
class TextTable {
 public:
  // Sets the title row (it may have no cell: it still prints one line).
  void set_title(TableRow title) { title_ = std::move(title); }
  void add_row(TableRow row) { rows_.push_back(std::move(row)); }

  // Lets a caller that fills rows column by column reach them in place.
  std::vector<TableRow>& rows() { return rows_; }
  const std::vector<TableRow>& rows() const { return rows_; }
  const std::optional<TableRow>& title() const { return title_; }

  // Appends the rendered table (every line ends with a line feed) to `out`.
  void render_to(std::string& out) const;
  std::string render() const;

  // Writes the rendered table to the standard output stream in one call; output errors
  // are ignored.
  void print() const;

 private:
  std::optional<TableRow> title_;
  std::vector<TableRow> rows_;
};

}  // namespace velmoran
