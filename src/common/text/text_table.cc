#include "common/text/text_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/text/display_width.h"

namespace velmoran {
namespace {

// Lines end at line feeds; a carriage return before one is part of the line ending, a final
// line feed opens no new line, and the empty text has no line at all.
std::string_view take_line(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Most cells are plain ASCII on one line: measuring them needs no line split and no
// character table. Written without an early exit, so that the compiler vectorises it.
bool is_printable_ascii(std::string_view text) {
  bool outside = false;
  for (const char c : text) outside |= static_cast<unsigned char>(c - 0x20) >= 0x5f;
  return !outside;
}

std::size_t line_width(std::string_view line) {
  return is_printable_ascii(line) ? line.size() : display_width(line);
}

// ⌈(width − 3) / span⌉, and nothing for a cell no wider than the border it swallows.
std::size_t spanning_share(std::size_t width, std::size_t span) {
  if (width <= 3) return 0;
  const std::size_t excess = width - 3;
  return excess / span + (excess % span != 0 ? 1 : 0);
}

// The rendered text on its way out, written at a cursor into one buffer. Given a writer, the
// buffer grows to at most one piece and is handed on and reused whenever it is full; without
// one it grows as needed and keeps the whole text.
class PieceOutput {
 public:
  PieceOutput(std::string& buffer, const TablePieceWriter* write)
      : buffer_(buffer), write_(write), used_(write != nullptr ? 0 : buffer.size()) {}

  // Room for `count` bytes at the cursor (at most a piece): the caller writes them all, and
  // may write up to `spare` bytes beyond them, which are left out of the output.
  char* take(std::size_t count, std::size_t spare = 0) {
    if (used_ + count + spare > buffer_.size()) make_room(count + spare);
    char* const at = buffer_.data() + used_;
    used_ += count;
    return at;
  }

  void append(std::string_view text) {
    while (text.size() > kChunk) {
      append(text.substr(0, kChunk));
      text.remove_prefix(kChunk);
    }
    std::copy(text.begin(), text.end(), take(text.size()));
  }

  void fill(char c, std::size_t count) {
    for (; count > kChunk; count -= kChunk) fill(c, kChunk);
    std::fill_n(take(count), count, c);
  }

  void finish() {
    if (write_ == nullptr) {
      buffer_.resize(used_);
    } else if (used_ > 0) {
      flush();
    }
  }

 private:
  // Long runs go in chunks, so that no single take exceeds a piece.
  static constexpr std::size_t kChunk = 4096;

  [[gnu::noinline]] void make_room(std::size_t count) {
    if (write_ != nullptr && used_ + count > kTablePieceSize) flush();
    if (used_ + count <= buffer_.size()) return;
    std::size_t size = std::max<std::size_t>(buffer_.size(), kChunk);
    while (size < used_ + count) size *= 2;
    if (write_ != nullptr) size = std::min(size, kTablePieceSize);
    buffer_.resize(size);
  }

  void flush() {
    (*write_)(std::string_view(buffer_.data(), used_));
    used_ = 0;
  }

  std::string& buffer_;
  const TablePieceWriter* write_;
  std::size_t used_;
};

}  // namespace

// The column widths of a table and its rendering, line by line.
class TextTableRenderer {
 public:
  TextTableRenderer(const TextTable& table, const std::vector<std::size_t>& widths)
      : table_(table), widths_(widths), columns_(widths.size()), separator_size_(2) {
    for (const std::size_t width : widths) separator_size_ += width + 3;
  }

  // A spanning cell shares what it needs beyond the inner borders among its columns. The
  // table has as many columns as its widest row covers.
  static void fold_widths(const TextTable& table, std::vector<std::size_t>& widths) {
    if (table.title_) widen_columns(table, *table.title_, widths);
    for (const TextTable::Row& row : table.rows_) widen_columns(table, row, widths);
  }

  void render(PieceOutput& out) {
    render_head(out);
    render_rows(out, /*after_row=*/false);
    render_foot(out);
    out.finish();
  }

  // The top line, then the title and the line below it when there is one.
  void render_head(PieceOutput& out) {
    append_separator(out, '-');
    if (table_.title_) {
      append_row(out, *table_.title_);
      append_separator(out, '=');
    }
  }

  // The body rows, a line between two of them and before the first when `after_row`.
  void render_rows(PieceOutput& out, bool after_row) {
    for (const TextTable::Row& row : table_.rows_) {
      if (after_row) append_separator(out, '-');
      after_row = true;
      append_row(out, row);
    }
  }

  void render_foot(PieceOutput& out) { append_separator(out, '-'); }

 private:
  static void widen_columns(const TextTable& table, const TextTable::Row& row,
                            std::vector<std::size_t>& widths) {
    std::size_t column = 0;
    for (std::size_t i = 0; i < row.cell_count; ++i) {
      const TextTable::Cell& cell = table.cells_[row.first_cell + i];
      if (column + cell.span > widths.size()) widths.resize(column + cell.span, 0);
      const std::size_t share = cell.span == 1 ? cell.width : spanning_share(cell.width, cell.span);
      for (std::size_t c = column; c < column + cell.span; ++c) {
        widths[c] = std::max(widths[c], share);
      }
      column += cell.span;
    }
  }

  const TextTable::Cell* cells_of(const TextTable::Row& row) const {
    return table_.cells_.data() + row.first_cell;
  }

  // "+----+---+" and a line feed. A line of usual width is built once and copied each time;
  // a wider one, as wide as the widest cells of all columns together, is written in pieces.
  void append_separator(PieceOutput& out, char fill) {
    if (separator_size_ > kKeptSeparator) return append_separator_in_pieces(out, fill);
    if (separator_.empty() || separator_[1] != fill) {
      separator_.assign(1, '+');
      for (const std::size_t width : widths_) separator_.append(width + 2, fill).push_back('+');
      separator_.push_back('\n');
    }
    if (separator_.size() <= kShortCell) {
      copy_short(out.take(separator_.size()), separator_);
    } else {
      out.append(separator_);
    }
  }

  [[gnu::noinline]] void append_separator_in_pieces(PieceOutput& out, char fill) const {
    out.fill('+', 1);
    for (const std::size_t width : widths_) {
      out.fill(fill, width + 2);
      out.fill('+', 1);
    }
    out.fill('\n', 1);
  }

  // The width inside the borders of a cell that starts at `column`.
  std::size_t inner_width(std::size_t column, std::size_t span) const {
    std::size_t width = 3 * (span - 1);
    for (std::size_t c = column; c < column + span; ++c) width += widths_[c];
    return width;
  }

  std::string_view text_of(std::size_t begin, std::size_t end) const {
    return std::string_view(table_.text_).substr(begin, end - begin);
  }

  void append_row(PieceOutput& out, const TextTable::Row& row) {
    const TextTable::Cell* cells = cells_of(row);
    std::size_t height = 1;
    for (std::size_t i = 0; i < row.cell_count; ++i) height = std::max(height, cells[i].line_count);
    if (height == 1) {
      append_first_line(out, row);
      return;
    }
    rests_.clear();
    for (std::size_t i = 0; i < row.cell_count; ++i) {
      rests_.push_back(text_of(cells[i].begin, cells[i].end));
    }
    for (std::size_t line = 0; line < height; ++line) append_next_line(out, row, line);
  }

  // Every cell of the row has at most one line.
  void append_first_line(PieceOutput& out, const TextTable::Row& row) const {
    const TextTable::Cell* cells = cells_of(row);
    out.fill('|', 1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < row.cell_count; ++i) {
      const TextTable::Cell& cell = cells[i];
      append_padded(out, text_of(cell.begin, cell.first_end), cell.width,
                    inner_width(column, cell.span));
      column += cell.span;
    }
    append_rest_of_line(out, column);
  }

  void append_next_line(PieceOutput& out, const TextTable::Row& row, std::size_t line) {
    const TextTable::Cell* cells = cells_of(row);
    out.fill('|', 1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < row.cell_count; ++i) {
      const TextTable::Cell& cell = cells[i];
      const std::size_t width = inner_width(column, cell.span);
      column += cell.span;
      if (line >= cell.line_count) {
        append_padded(out, {}, 0, width);
        continue;
      }
      const std::string_view text = take_line(rests_[i]);
      append_padded(out, text, cell.line_count == 1 ? cell.width : line_width(text), width);
    }
    append_rest_of_line(out, column);
  }

  // Empty cells for the columns the row does not cover, and the line's end.
  void append_rest_of_line(PieceOutput& out, std::size_t column) const {
    for (; column < columns_; ++column) append_padded(out, {}, 0, widths_[column]);
    out.fill('\n', 1);
  }

  // " text   |": the text padded to `width` columns. A short cell is copied in fixed-size
  // moves and padded in whole blocks into room with a block to spare, so that it costs no call;
  // what a block writes past the cell is overwritten by what follows or left out.
  static void append_padded(PieceOutput& out, std::string_view text, std::size_t text_width,
                            std::size_t width) {
    const std::size_t padding = width - std::min(width, text_width) + 1;
    const std::size_t size = text.size() + padding + 2;
    if (size > kShortCell) return append_long_padded(out, text, padding);
    char* const at = out.take(size, kBlock);
    at[0] = ' ';
    copy_short(at + 1, text);
    char* const pad = at + 1 + text.size();
    for (std::size_t i = 0; i < padding; i += kBlock) std::memset(pad + i, ' ', kBlock);
    pad[padding] = '|';
  }

  // A text of at most kShortCell bytes, by two overlapping moves of the largest size that fits.
  static void copy_short(char* to, std::string_view text) {
    const char* from = text.data();
    const std::size_t n = text.size();
    if (n >= kBlock) {
      for (std::size_t i = 0; i + kBlock < n; i += kBlock) std::memcpy(to + i, from + i, kBlock);
      std::memcpy(to + n - kBlock, from + n - kBlock, kBlock);
    } else if (n >= 8) {
      copy_overlapping<8>(to, from, n);
    } else if (n >= 4) {
      copy_overlapping<4>(to, from, n);
    } else {
      for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
  }

  template <std::size_t kSize>
  static void copy_overlapping(char* to, const char* from, std::size_t n) {
    char head[kSize];
    char tail[kSize];
    std::memcpy(head, from, kSize);
    std::memcpy(tail, from + n - kSize, kSize);
    std::memcpy(to, head, kSize);
    std::memcpy(to + n - kSize, tail, kSize);
  }

  static constexpr std::size_t kBlock = 16;

  [[gnu::noinline]] static void append_long_padded(PieceOutput& out, std::string_view text,
                                                   std::size_t padding) {
    out.fill(' ', 1);
    out.append(text);
    out.fill(' ', padding);
    out.fill('|', 1);
  }

  // Cells up to this size are written with one take.
  static constexpr std::size_t kShortCell = 256;
  // The widest separator line kept built.
  static constexpr std::size_t kKeptSeparator = std::size_t{64} << 10;

  const TextTable& table_;
  const std::vector<std::size_t>& widths_;
  std::size_t columns_;
  std::size_t separator_size_;  // of a separator line, its line feed included
  // The unprinted lines of each cell of a multi-line row.
  std::vector<std::string_view> rests_;
  std::string separator_;
};

TableRow cells_from_texts(std::vector<std::string> texts) {
  TableRow row;
  row.reserve(texts.size());
  for (std::string& text : texts) row.push_back({std::move(text), 1});
  return row;
}

void TextTable::set_title(const TableRow& title) {
  start_title();
  for (const TableCell& cell : title) {
    text_ += cell.text;
    end_cell(cell.span);
  }
}

void TextTable::add_row(const TableRow& row) {
  start_row();
  for (const TableCell& cell : row) {
    text_ += cell.text;
    end_cell(cell.span);
  }
}

void TextTable::set_title_texts(const std::vector<std::string>& texts) {
  start_title();
  for (const std::string& text : texts) {
    text_ += text;
    end_cell();
  }
}

void TextTable::start_title() { start(true); }
void TextTable::start_row() { start(false); }

void TextTable::start(bool title) {
  drop_open_text();
  if (refused_row_) return;
  if (held_size() > budget_) release_held();
  const Row row{cells_.size(), 0};
  if (title) {
    title_ = row;
  } else {
    rows_.push_back(row);
    ++body_rows_;
  }
  title_open_ = title;
  row_text_end_ = row_text_end();
}

std::size_t TextTable::row_text_end() const {
  if (row_bound_ == std::numeric_limits<std::size_t>::max()) return row_bound_;
  return std::min(text_.size() + row_bound_, kCellTextCap) + 1;
}

// What the refused row and the rows before it hold is dropped at once, and every cell after
// it too: the batch is not shown, and its memory is not to grow any further.
void TextTable::refuse_open_row() {
  if (!refused_row_) refused_row_ = title_open_ ? 0 : body_rows_;
  drop_rows();
  row_text_end_ = 0;
}

TextTable::Row& TextTable::open_row() { return title_open_ ? *title_ : rows_.back(); }

void TextTable::end_cell(std::size_t span) {
  if (text_.size() >= row_text_end_) [[unlikely]] {
    refuse_open_row();
    return;
  }
  const std::string_view text = open_text();
  Cell cell{open_begin_, text_.size(), text_.size(), std::max<std::size_t>(span, 1), 0, 0};
  if (is_printable_ascii(text)) {
    cell.width = text.size();
    cell.line_count = text.empty() ? 0 : 1;
  } else {
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::string_view line = take_line(rest);
      if (cell.line_count == 0) cell.first_end = open_begin_ + line.size();
      cell.width = std::max(cell.width, line_width(line));
      ++cell.line_count;
    }
  }
  cells_.push_back(cell);
  ++open_row().cell_count;
  open_begin_ = text_.size();
  // A row of many cells, or of one text of the answer, grows long between the writers' looks.
  grow_long_text_at_a_look(text_);
}

std::string_view TextTable::open_text() const {
  return std::string_view(text_).substr(open_begin_);
}

void TextTable::drop_open_text() { text_.resize(open_begin_); }

bool TextTable::set_last_cell_span(std::size_t span) {
  if (refused_row_) return false;
  const Row& row = open_row();
  if (row.cell_count == 0) return false;
  cells_[row.first_cell + row.cell_count - 1].span = std::max<std::size_t>(span, 1);
  return true;
}

void TextTable::clear() {
  drop_rows();
  give_back_long_text();
  body_rows_ = 0;
  refused_row_.reset();
  row_text_end_ = std::numeric_limits<std::size_t>::max();
}

void TextTable::drop_rows() {
  text_.clear();
  open_begin_ = 0;
  cells_.clear();
  rows_.clear();
  title_.reset();
  title_open_ = false;
}

// The second fill of write_filled then repeats the first one's growth, which the budget
// granted, rather than begin with the longest row's room held.
void TextTable::give_back_long_text() {
  if (text_.capacity() > kLongCellText) std::string().swap(text_);
}

void TextTable::render_to(std::string& out) const { render_whole(out, nullptr); }

std::string TextTable::render() const {
  std::string out;
  render_to(out);
  return out;
}

void TextTable::write_in_pieces(std::string& buffer, const TablePieceWriter& write) const {
  render_whole(buffer, &write);
}

void TextTable::render_whole(std::string& out, const TablePieceWriter* write) const {
  std::vector<std::size_t> widths;
  TextTableRenderer::fold_widths(*this, widths);
  PieceOutput output(out, write);
  TextTableRenderer(*this, widths).render(output);
}

void TextTable::print() const {
  std::string buffer;
  // Through the stream that the rest of the output uses, which keeps it in order.
  write_in_pieces(
      buffer, [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
  std::fflush(stdout);
}

void TextTable::begin_passes(std::size_t budget, std::size_t row_bound) {
  end_passes();
  budget_ = budget;
  row_bound_ = std::min(row_bound, kRowTextBound);
}

void TextTable::begin_stream(std::string& buffer, const TablePieceWriter& write) {
  TextTableRenderer::fold_widths(*this, widths_);
  drop_rows();
  give_back_long_text();
  pass_ = Pass::Stream;
  stream_buffer_ = &buffer;
  stream_write_ = &write;
  head_written_ = false;
  row_written_ = false;
}

void TextTable::end_stream() { write_held(/*last=*/true); }

void TextTable::end_passes() {
  budget_ = std::numeric_limits<std::size_t>::max();
  row_bound_ = std::numeric_limits<std::size_t>::max();
  clear();
  pass_ = Pass::Whole;
  widths_.clear();
  stream_buffer_ = nullptr;
  stream_write_ = nullptr;
}

std::size_t TextTable::held_size() const {
  return text_.size() + cells_.size() * sizeof(Cell) + rows_.size() * sizeof(Row);
}

void TextTable::release_held() {
  if (pass_ == Pass::Stream) {
    write_held(/*last=*/false);
  } else {
    pass_ = Pass::Measure;
    TextTableRenderer::fold_widths(*this, widths_);
  }
  drop_rows();
}

void TextTable::write_held(bool last) {
  PieceOutput output(*stream_buffer_, stream_write_);
  TextTableRenderer renderer(*this, widths_);
  if (!head_written_) renderer.render_head(output);
  head_written_ = true;
  renderer.render_rows(output, row_written_);
  row_written_ = row_written_ || !rows_.empty();
  if (last) renderer.render_foot(output);
  output.finish();
}

}  // namespace velmoran
