// The text table that every result path prints: bordered, left-aligned, multi-line cells,
// cells that span several columns, widths measured in terminal columns.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// A table is written in pieces of about this size, however many rows and columns it has.
inline constexpr std::size_t kTablePieceSize = std::size_t{4} << 20;

// Takes one piece of a rendered table.
using TablePieceWriter = std::function<void(std::string_view piece)>;

// A table: an optional title row and a list of rows. The texts of all cells share one
// buffer, so that a row costs no allocation of its own, and a table cleared and filled
// again for the next batch reuses the memory of the last one.
class TextTable {
 public:
  // Whole rows at once. The title row may have no cell: it still prints one line.
  void set_title(const TableRow& title);
  void add_row(const TableRow& row);
  // A title of span-1 cells, one per text.
  void set_title_texts(const std::vector<std::string>& texts);

  // Rows built in place: start a row, then for each cell append its text to cell_text()
  // and close it with end_cell(). The title may be started before or after the rows.
  void start_title();
  void start_row();
  std::string& cell_text() { return text_; }
  void end_cell(std::size_t span = 1);
  // The text appended since the last cell was closed, and dropping it.
  std::string_view open_text() const;
  void drop_open_text();
  // Sets the span of the open row's last closed cell; false when the row has no cell yet.
  bool set_last_cell_span(std::size_t span);

  // Empties the table and keeps its memory.
  void clear();

  // Appends the rendered table (every line ends with a line feed) to `out`.
  void render_to(std::string& out) const;
  std::string render() const;

  // Renders the table into `buffer` (its content replaced) and hands it to `write` each
  // time it holds kTablePieceSize bytes, and once more at the end, so that memory stays
  // bounded by the table's cells and one piece, not by the rendered size.
  void write_in_pieces(std::string& buffer, const TablePieceWriter& write) const;

  // Writes the rendered table to the standard output stream in pieces and flushes it;
  // output errors are ignored.
  void print() const;

 private:
  friend class TextTableRenderer;

  struct Cell {
    std::size_t begin;       // of the text in the shared buffer
    std::size_t first_end;   // end of the first line's text
    std::size_t end;
    std::size_t span;
    std::size_t width;       // of the widest line
    std::size_t line_count;  // 0 for the empty text
  };
  struct Row {
    std::size_t first_cell;
    std::size_t cell_count;
  };

  void start(bool title);
  Row& open_row();

  std::string text_;
  std::size_t open_begin_ = 0;
  std::vector<Cell> cells_;
  std::vector<Row> rows_;
  std::optional<Row> title_;
  bool title_open_ = false;
};

}  // namespace velmoran
