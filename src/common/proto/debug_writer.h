// Writes structural debug forms (records, tuples, lists and scalars) on one line, or
// pretty: one item per line, each nesting level indented by four more spaces. Nothing more is
// written into a text past cell_text_full, which no table shows: a large record nested deep
// would otherwise outgrow its bytes by the indentation of every line. Texts and words are cut
// where they pass it, escaped texts within one character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/row_text_bound.h"

namespace velmoran {

class DebugWriter {
 public:
  DebugWriter(std::string& out, bool pretty) : out_(out), pretty_(pretty) {}

  // «Name { a: 1, b: 2 }»: call field() before each field's item.
  void begin_record(std::string_view name);
  void field(std::string_view name);
  void end_record();

  // «Name(item)»: exactly one item between begin and end.
  void begin_tuple(std::string_view name);
  void end_tuple();

  // «[a, b]»: call element() before each element's item; no element gives "[]".
  void begin_list();
  void element();
  void end_list();

  // Items that are one word whatever the form.
  void word(std::string_view text) { append_cell_text(out_, text); }
  void number(std::uint64_t value);
  void number(std::int64_t value);
  void boolean(bool value) { word(value ? "true" : "false"); }
  void float32(float value);
  void float64(double value);
  // A text in double quotes, escaped so that it stays on one line.
  void text(std::string_view value);

 private:
  // The open items are still counted once the text is full, so that ends match their begins.
  bool full() const { return cell_text_full(out_); }
  void before_item(std::string_view plain_separator);
  void end(std::string_view plain_close, char pretty_close);
  void new_line();

  std::string& out_;
  bool pretty_;
  // One entry per open record, tuple or list: whether it has an item yet.
  std::vector<bool> open_;
};

}  // namespace velmoran
