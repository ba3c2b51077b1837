/*
 * Turns a decoded value into the text of a table cell. ValueDisplay visits the value's oneof and
 * writes each payload into the caller's string. It keeps a depth budget, so values, arrays,
 * vertices, edges and paths with properties nested past the decoder's limit show as "...". Vids,
 * eids, plain paths and catalog records are written by plain functions that take no level. Lists
 * check cell_text_full only before each element, so a long answer is cut between elements. The
 * public functions either append to a given string or return a new one.
 */
#include "common/proto/value_display.h"

#include <optional>
#include <type_traits>
#include <variant>

#include "common/proto/message_debug.h"
#include "common/proto/print_nesting.h"
#include "common/text/integer_text.h"
#include "common/text/row_text_bound.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

void append_vid(std::string& out, const VidMsg& vid) {
  out += "id: ";
  append_integer(out, vid.id_int);
  out += ", label: ";
  append_cell_text(out, vid.label);
}

// Writes "None" for an absent part, so a vertex without a vid reads "vid: [None]".
template <typename Message>
void append_or_none(std::string& out, const std::optional<Message>& message,
                    void (*append)(std::string&, const Message&)) {
  if (message) {
    append(out, *message);
  } else {
    out += "None";
  }
}

void append_eid(std::string& out, const EidMsg& eid) {
  out += "src: [";
  append_or_none(out, eid.src_vid, append_vid);
  out += "], dest: [";
  append_or_none(out, eid.dst_vid, append_vid);
  out += "], label: ";
  append_cell_text(out, eid.label);
  out += ", _ts: ";
  append_integer(out, eid.ts);
}

// Lists stop at cell_text_full: no table shows a text that long.
void append_path(std::string& out, const PathMsg& path) {
  out += "    Vertex ";
  append_or_none(out, path.src_vid, append_vid);
  for (const SubPathMsg& step : path.sub_paths) {
    // Checked before each step and never before the first vertex, so a path written into a full
    // text still gets its first vertex line, and any step it starts gets all three of its pieces.
    if (cell_text_full(out)) return;
    out += "\n->  Edge   ";
    append_or_none(out, step.eid, append_eid);
    out += "\n->  Vertex ";
    append_or_none(out, step.dst_vid, append_vid);
  }
}

// Values hold values again (arrays, properties). Every message entered, the value and the
// payload that holds further values, takes one level of the budget, so the walk is as
// shallow as the decoder's nesting; what lies deeper shows as "...".
class ValueDisplay {
 public:
  explicit ValueDisplay(std::string& out) : out_(out) {}

  void value(const ValueMsg& value) {
    // Even a scalar costs one level here: the value takes its level before its payload is looked
    // at, and at budget 0 the whole value shows as "...".
    nested([&] { std::visit([&](const auto& payload) { show(payload); }, value.object); });
  }

  void join(std::span<const ValueMsg> values) {
    // The full check comes before each element, so an element that is started is finished by this
    // loop, and ", " goes only between elements that are written.
    for (std::size_t i = 0; i < values.size() && !cell_text_full(out_); ++i) {
      if (i > 0) out_ += ", ";
      value(values[i]);
    }
  }

 private:
  template <typename Show>
  void nested(Show show) {
    // Example: at budget 1, entering a value leaves 0, and its array payload then writes "..."
    // instead of its elements.
    if (budget_ == 0) {
      out_ += "...";
      return;
    }
    --budget_;
    show();
    // Restoring the budget after show makes it count depth, not elements: siblings at one level
    // each start with the same budget.
    ++budget_;
  }

  void show(std::monostate) { out_ += "None"; }
  void show(const std::string& bytes) { append_scalar_display(out_, std::string_view(bytes)); }
  template <typename Number>
    requires std::is_arithmetic_v<Number>
  void show(Number value) {
    append_scalar_display(out_, value);
  }
  void show(const Box<ArrayMsg>& array) {
    nested([&] { join(array->value); });
  }
  void show(const Box<VidMsg>& vid) { append_vid(out_, *vid); }
  void show(const Box<EidMsg>& eid) { append_eid(out_, *eid); }

  void show(const Box<VertexMsg>& vertex) {
    nested([&] {
      out_ += "vid: [";
      append_or_none(out_, vertex->vid, append_vid);
      out_ += "], properties: [";
      join(vertex->properties);
      out_ += "]";
    });
  }

  void show(const Box<EdgeMsg>& edge) {
    nested([&] {
      out_ += "eid: [";
      append_or_none(out_, edge->eid, append_eid);
      out_ += "], properties: [";
      join(edge->properties);
      out_ += "]";
    });
  }

  void show(const Box<PathMsg>& path) {
    // A plain path takes no level, because its vertices and edges hold no further values.
    out_ += "Path: [\n";
    append_path(out_, *path);
    out_ += "\n]";
  }

  void show(const Box<PathWithProMsg>& path) {
    nested([&] {
      out_ += "PathWithProperty: [\npath: [\n";
      append_or_none(out_, path->path, append_path);
      out_ += "\n], \nproperties: [";
      join(path->properties);
      out_ += "]\n]";
    });
  }

  // Catalog records show every field, one per line.
  template <typename Schema>
  void show(const Box<Schema>& schema) {
    // No level is taken here, so a record that is reached prints in full however deep it sits; the
    // true argument gives the pretty form, one field per line, that the tests expect.
    append_message_debug(out_, *schema, true);
  }

  // Borrowed: the caller's string must outlive the display object.
  std::string& out_;
  // The value shown plus the levels the decoder allows below it.
  int budget_ = kPrintNestingLimit + 1;
};

}  // namespace

void append_scalar_display(std::string& out, std::string_view bytes) {
  // The server does not promise text here; show what can be shown rather than fail.
  if (is_valid_utf8(bytes)) {
    append_cell_text(out, bytes);
  } else {
    // Invalid bytes go through the growing writer with append_utf8_lossy, the path the tests check
    // for repairs that write several bytes for one.
    append_growing_cell_text(out, bytes, append_utf8_lossy);
  }
}

void append_value_msg_display(std::string& out, const ValueMsg& value) {
  ValueDisplay(out).value(value);
}

std::string value_msg_display(const ValueMsg& value) {
  std::string out;
  append_value_msg_display(out, value);
  return out;
}

std::string join_value_msgs(std::span<const ValueMsg> values) {
  std::string out;
  ValueDisplay(out).join(values);
  return out;
}

std::string vid_msg_display(const VidMsg& vid) {
  std::string out;
  append_vid(out, vid);
  return out;
}

std::string eid_msg_display(const EidMsg& eid) {
  std::string out;
  append_eid(out, eid);
  return out;
}

std::string path_msg_display(const PathMsg& path) {
  std::string out;
  append_path(out, path);
  return out;
}

}  // namespace velmoran
