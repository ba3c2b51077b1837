// The text table that every result path prints: bordered, left-aligned, multi-line cells,
// cells that span several columns, widths measured in terminal columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory/batch_budget.h"
#include "common/text/result.h"
#include "common/text/row_text_bound.h"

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

// What a table written by write_filled holds at once, in bytes of cell texts and their
// bookkeeping, before it is filled a second time instead.
inline constexpr std::size_t kTableHeldBudget = std::size_t{4} << 20;
static_assert(kTableHeldBudget <= kHeldTextSlack, "a writer's stop must fall in a refused row");

// A row of a table written by write_filled whose cell texts passed what one row may hold.
struct RowTextOverflow {
  std::size_t row;    // among the body rows, from 1; 0 for the title
  std::size_t bound;  // the bytes of cell texts a row may hold

  friend bool operator==(const RowTextOverflow&, const RowTextOverflow&) = default;
};

// A table: an optional title row and a list of rows. The texts of all cells share one
// buffer, so that a row costs no allocation of its own, and a table cleared and filled
// again for the next batch reuses the memory of the last one, up to kLongCellText. The buffer
// grows with the rows; past kLongCellText by steps, at a cell's end as at a writer's look
// (grow_long_text, row_text_bound.h).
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

  // Empties the table. Its text keeps its buffer up to kLongCellText and gives a longer one
  // back, so that a fill begins as the one before began, whatever row that one grew to.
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

  // Fills the table by calling `fill()` and writes it through `buffer` to `write` as
  // write_in_pieces does. `fill` empties the table, fills it in place, the title before any
  // row, gives a result that tests true when the table is complete, and fills the same rows
  // each time it is called. A table whose cells stay within `budget` bytes is filled once
  // and written whole. A larger one is filled twice: the first time its rows are measured
  // and dropped whenever they pass the budget, so that only the column widths are kept; the
  // second time they are written whenever they pass it. Memory then follows the budget,
  // one row and one piece, not the table. A row whose cell texts pass `row_bound` bytes (at
  // most kRowTextBound) is refused as soon as a cell passes it, or as soon as a writer stops
  // at cell_text_full: the table drops what it holds, ignores what `fill` adds after it
  // (`fill` should look at refused() and stop) and gives the row. A first fill that fails
  // or is refused writes nothing. Leaves the table empty and gives the first fill's result.
  template <typename Fill>
  auto write_filled(std::size_t budget, std::size_t row_bound, std::string& buffer,
                    const TablePieceWriter& write, Fill&& fill)
      -> Result<decltype(fill()), RowTextOverflow>;

  // Whether the row being filled, or one before it, passed the row bound of write_filled.
  bool refused() const { return refused_row_.has_value(); }
  // The bytes of cell text that the open row may still take before it passes the row bound;
  // outside write_filled, as many as a text may hold.
  std::size_t open_row_room() const {
    return row_text_end_ > text_.size() ? row_text_end_ - 1 - text_.size() : 0;
  }
  // Refuses the open row as passing the row bound would, for a cell whose text is known to
  // pass it before it is written.
  void refuse_open_row_early() {
    if (row_text_end_ != std::numeric_limits<std::size_t>::max()) refuse_open_row();
  }

 private:
  friend class TextTableRenderer;

  // Renders the whole table at once into `out`, handing its pieces to `write` when given.
  void render_whole(std::string& out, const TablePieceWriter* write) const;

  // The passes of write_filled: Whole keeps every row; Measure folds the widths of the rows
  // held into widths_ and drops them whenever they pass the budget; Stream writes them then.
  enum class Pass : std::uint8_t { Whole, Measure, Stream };
  struct PassesEnd {
    TextTable& table;
    ~PassesEnd() { table.end_passes(); }
  };

  struct Cell {
    std::size_t begin;      // of the text in the shared buffer
    std::size_t first_end;  // end of the first line's text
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
  // Where the text of the open row may grow to, exclusive.
  std::size_t row_text_end() const;
  [[gnu::noinline]] void refuse_open_row();
  // Empties the table of its rows and keeps its memory, the row count and the refusal.
  void drop_rows();
  void give_back_long_text();

  void begin_passes(std::size_t budget, std::size_t row_bound);
  void begin_stream(std::string& buffer, const TablePieceWriter& write);
  void end_stream();
  void end_passes();
  std::size_t held_size() const;
  // Measures or writes the rows held, then drops them.
  void release_held();
  // Writes the rows held (after the top of the table when it is still to come), and the
  // bottom line when `last`.
  void write_held(bool last);

  std::string text_;
  std::size_t open_begin_ = 0;
  std::vector<Cell> cells_;
  std::vector<Row> rows_;
  std::optional<Row> title_;
  bool title_open_ = false;

  std::size_t budget_ = std::numeric_limits<std::size_t>::max();
  std::size_t row_bound_ = std::numeric_limits<std::size_t>::max();
  // text_ reaching this refuses the open row; outside write_filled nothing is refused.
  std::size_t row_text_end_ = std::numeric_limits<std::size_t>::max();
  std::size_t body_rows_ = 0;               // started since the table was emptied
  std::optional<std::size_t> refused_row_;  // 0 for the title
  Pass pass_ = Pass::Whole;
  std::vector<std::size_t> widths_;  // Measure: of the rows dropped; Stream: of every row
  std::string* stream_buffer_ = nullptr;
  const TablePieceWriter* stream_write_ = nullptr;
  bool head_written_ = false;  // Stream: the top line and the title
  bool row_written_ = false;   // Stream: a body row
};

template <typename Fill>
auto TextTable::write_filled(std::size_t budget, std::size_t row_bound, std::string& buffer,
                             const TablePieceWriter& write, Fill&& fill)
    -> Result<decltype(fill()), RowTextOverflow> {
  begin_passes(budget, row_bound);
  const PassesEnd end{*this};
  auto filled = fill();
  if (refused_row_) return fail(RowTextOverflow{*refused_row_, row_bound_});
  if (!filled) return filled;
  if (pass_ == Pass::Whole) {
    write_in_pieces(buffer, write);
  } else {
    // The second fill repeats the first, whose peak the batch's budget granted, beside one
    // piece of output; its rows reach the output as it goes, so a refusal there would leave
    // half a table printed.
    const UnrefusedAllocations repeated;
    begin_stream(buffer, write);
    static_cast<void>(fill());
    end_stream();
  }
  return filled;
}

}  // namespace velmoran
