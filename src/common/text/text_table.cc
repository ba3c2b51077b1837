#include "common/text/text_table.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "common/text/display_width.h"

namespace velmoran {
namespace {

struct Line {
  std::string_view text;
  std::size_t width;
};

struct LaidCell {
  std::size_t first_line;
  std::size_t line_count;
  std::size_t width;  // of the widest line
  std::size_t span;
};

struct LaidRow {
  std::size_t first_cell;
  std::size_t cell_count;
  std::size_t height;  // text lines printed, at least 1
};

// Most cells are plain ASCII; measuring them needs no character table.
std::size_t line_width(std::string_view line) {
  bool printable_ascii = std::all_of(line.begin(), line.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
  });
  return printable_ascii ? line.size() : display_width(line);
}

// ⌈(width − 3) / span⌉, and nothing for a cell no wider than the border it swallows.
std::size_t spanning_share(std::size_t width, std::size_t span) {
  if (width <= 3) return 0;
  std::size_t excess = width - 3;
  return excess / span + (excess % span != 0 ? 1 : 0);
}

// Every cell split into lines once, with the widths that layout and padding both need.
class Layout {
 public:
  explicit Layout(const TextTable& table) : has_title_(table.title().has_value()) {
    if (has_title_) add_row(*table.title());
    for (const TableRow& row : table.rows()) add_row(row);
    widths_.assign(columns_, 0);
    for (const LaidRow& row : rows_) widen_columns(row);
  }

  void render_to(std::string& out) const {
    out.reserve(out.size() + estimated_size());
    append_separator(out, '-');
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      bool title = has_title_ && r == 0;
      bool first_body_row = r == (has_title_ ? 1 : 0);
      if (!title && !first_body_row) append_separator(out, '-');
      append_row(out, rows_[r]);
      if (title) append_separator(out, '=');
    }
    append_separator(out, '-');
  }

 private:
  void add_row(const TableRow& row) {
    LaidRow laid{cells_.size(), row.size(), 1};
    std::size_t covered = 0;
    for (const TableCell& cell : row) {
      LaidCell laid_cell = split_cell(cell);
      laid.height = std::max(laid.height, laid_cell.line_count);
      covered += laid_cell.span;
      cells_.push_back(laid_cell);
    }
    columns_ = std::max(columns_, covered);
    rows_.push_back(laid);
  }

  // Lines end at line feeds; a carriage return before one is part of the line ending, a final
  // line feed opens no new line, and the empty text has no line at all.
  LaidCell split_cell(const TableCell& cell) {
    LaidCell laid{lines_.size(), 0, 0, std::max<std::size_t>(cell.span, 1)};
    std::string_view rest = cell.text;
    while (!rest.empty()) {
      std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      std::size_t width = line_width(line);
      lines_.push_back({line, width});
      laid.width = std::max(laid.width, width);
      ++laid.line_count;
    }
    return laid;
  }

  // A spanning cell shares what it needs beyond the inner borders among its columns.
  void widen_columns(const LaidRow& row) {
    std::size_t column = 0;
    for (std::size_t i = 0; i < row.cell_count; ++i) {
      const LaidCell& cell = cells_[row.first_cell + i];
      std::size_t share = cell.span == 1 ? cell.width : spanning_share(cell.width, cell.span);
      for (std::size_t c = column; c < column + cell.span; ++c) {
        widths_[c] = std::max(widths_[c], share);
      }
      column += cell.span;
    }
  }

  void append_separator(std::string& out, char fill) const {
    out += '+';
    for (std::size_t width : widths_) {
      out.append(width + 2, fill);
      out += '+';
    }
    out += '\n';
  }

  void append_row(std::string& out, const LaidRow& row) const {
    for (std::size_t line = 0; line < row.height; ++line) {
      out += '|';
      std::size_t column = 0;
      for (std::size_t i = 0; i < row.cell_count; ++i) {
        const LaidCell& cell = cells_[row.first_cell + i];
        std::size_t width = 3 * (cell.span - 1);
        for (std::size_t c = column; c < column + cell.span; ++c) width += widths_[c];
        append_cell_line(out, cell, line, width);
        column += cell.span;
      }
      for (; column < columns_; ++column) append_padded(out, {}, 0, widths_[column]);
      out += '\n';
    }
  }

  void append_cell_line(std::string& out, const LaidCell& cell, std::size_t line,
                        std::size_t width) const {
    if (line < cell.line_count) {
      const Line& text = lines_[cell.first_line + line];
      append_padded(out, text.text, text.width, width);
    } else {
      append_padded(out, {}, 0, width);
    }
  }

  static void append_padded(std::string& out, std::string_view text, std::size_t text_width,
                            std::size_t width) {
    out += ' ';
    out += text;
    out.append(width - std::min(width, text_width) + 1, ' ');
    out += '|';
  }

  std::size_t estimated_size() const {
    std::size_t line_size = 2;
    for (std::size_t width : widths_) line_size += width + 3;
    std::size_t line_count = rows_.size() + 2;
    for (const LaidRow& row : rows_) line_count += row.height;
    return line_size * line_count;
  }

  std::vector<Line> lines_;
  std::vector<LaidCell> cells_;
  std::vector<LaidRow> rows_;
  std::vector<std::size_t> widths_;
  std::size_t columns_ = 0;
  bool has_title_;
};

}  // namespace

TableRow cells_from_texts(std::vector<std::string> texts) {
  TableRow row;
  row.reserve(texts.size());
  for (std::string& text : texts) row.push_back({std::move(text), 1});
  return row;
}

void TextTable::render_to(std::string& out) const { Layout(*this).render_to(out); }

std::string TextTable::render() const {
  std::string out;
  render_to(out);
  return out;
}

void TextTable::print() const {
  std::string out = render();
  // One write through the stream that the rest of the output uses keeps it in order.
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace velmoran
