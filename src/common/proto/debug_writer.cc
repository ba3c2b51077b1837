/*
 * Turns begin, item and end calls into text in out_, keeping in open_ one flag per open record,
 * tuple or list that says whether it has an item yet; separators and the closing form depend on
 * that flag. Every append first checks full(), yet the stack is still pushed and popped, so later
 * calls stay paired.
 */
#include "common/proto/debug_writer.h"

#include "common/text/debug_escape.h"
#include "common/text/float_text.h"
#include "common/text/integer_text.h"

namespace velmoran {

void DebugWriter::begin_record(std::string_view name) {
  if (!full()) {
    out_ += name;
    out_ += pretty_ ? " {" : " { ";
  }
  open_.push_back(false);
}

void DebugWriter::field(std::string_view name) {
  before_item(", ");
  if (full()) return;
  out_ += name;
  out_ += ": ";
}

void DebugWriter::end_record() { end(" }", '}'); }

void DebugWriter::begin_tuple(std::string_view name) {
  if (!full()) {
    out_ += name;
    out_ += '(';
  }
  open_.push_back(false);
  // The tuple's single item gets no separator, but in the pretty form it still starts on a new
  // indented line.
  before_item("");
}

void DebugWriter::end_tuple() { end(")", ')'); }

void DebugWriter::begin_list() {
  if (!full()) out_ += '[';
  open_.push_back(false);
}

void DebugWriter::element() { before_item(", "); }

void DebugWriter::end_list() { end("]", ']'); }

void DebugWriter::number(std::uint64_t value) {
  if (!full()) append_integer(out_, value);
}

void DebugWriter::number(std::int64_t value) {
  if (!full()) append_integer(out_, value);
}

void DebugWriter::float32(float value) {
  if (!full()) append_float_debug(out_, value);
}

void DebugWriter::float64(double value) {
  if (!full()) append_float_debug(out_, value);
}

void DebugWriter::text(std::string_view value) {
  if (full()) return;
  out_ += '"';
  append_growing_cell_text(out_, value, append_debug_escaped);
  out_ += '"';
}

// Plain items are separated; pretty items each take a line of their own and end with ",".
void DebugWriter::before_item(std::string_view plain_separator) {
  if (full()) {
    open_.back() = true;
    return;
  }
  if (pretty_) {
    if (open_.back()) out_ += ',';
    new_line();
  } else if (open_.back()) {
    out_ += plain_separator;
  }
  open_.back() = true;
}

void DebugWriter::end(std::string_view plain_close, char pretty_close) {
  bool has_items = open_.back();
  // Popping before the new line puts the close at the parent's indentation: a pretty top-level
  // record with one field gives "R {\n    a: 1,\n}".
  open_.pop_back();
  if (full()) return;
  if (!pretty_) {
    out_ += plain_close;
    return;
  }
  if (has_items) {
    out_ += ',';
    new_line();
  }
  out_ += pretty_close;
}

void DebugWriter::new_line() {
  out_ += '\n';
  out_.append(4 * open_.size(), ' ');
}

}  // namespace velmoran
