#include "common/data_type/msgpack/msgpack_data_set_table.h"

#include "common/codec/msgpack_input.h"
#include "common/codec/msgpack_scalar_value.h"
#include "common/codec/msgpack_text.h"
#include "common/data_type/msgpack/msgpack_value.h"
#include "common/data_type/msgpack/msgpack_value_cell.h"
#include "common/data_type/value_cell.h"
#include "common/text/row_text_bound.h"

namespace velmoran {
namespace {

// Enters an array as the full decode would, with the same nesting budget and the same
// failures (which only send the caller to the full decode), and gives its count in `count`.
// (A bool and an out-parameter: an optional count made each return wait on the stack.)
bool enter_array(MsgpackInput& input, std::uint32_t& count) {
  const std::optional<LengthPrefix> prefix = input.peek_length();
  if (!prefix || prefix->marker.kind() != MarkerClass::Array) return false;
  if (!input.enter_level().ok()) return false;
  count = prefix->length;
  input.advance(prefix->size);
  return true;
}

// The count of a row, an i32 that is not shown.
bool skip_row_count(MsgpackInput& input) {
  if (input.holds_marker()) return false;
  const std::optional<ScannedScalar> count = scan_scalar(input.unread());
  if (!count || !accepted_scalar<std::int32_t>(scalar_of(count->marker, count->bits))) return false;
  input.advance(count->size);
  return true;
}

// The array form of a two-field record ({column_names, rows}, {data, count}).
bool enter_pair(MsgpackInput& input) {
  std::uint32_t count = 0;
  return enter_array(input, count) && count == 2;
}

// A name is a text of the answer like any cell's, and cut as the writers cut one.
void add_title_cell(std::string_view name, TextTable& table) {
  append_cell_text(table.cell_text(), name);
  table.end_cell();
}

bool read_title(MsgpackInput& input, TextTable& table) {
  std::uint32_t count = 0;
  if (!enter_array(input, count)) return false;
  table.start_title();
  for (std::uint32_t i = 0; i < count; ++i) {
    const MpResult<std::string_view> name = read_text(input);
    if (!name.ok()) return false;
    add_title_cell(*name, table);
  }
  input.leave_level();
  return true;
}

// A value of a kind other than the scalar ones is read with the full decode's reader.
bool read_cell(MsgpackInput& input, const SchemaLabels& labels, std::string& cell) {
  if (append_scalar_value_cell(input, cell)) return true;
  const MpResult<Value> value = deserialize_value_mp(input);
  if (!value.ok()) return false;
  append_value_cell_text(cell, *value, labels);
  return true;
}

// One row {data, count}: each value shown as soon as it is read.
bool read_row(MsgpackInput& input, const SchemaLabels& labels, TextTable& table) {
  if (!enter_pair(input)) return false;
  std::uint32_t count = 0;
  if (!enter_array(input, count)) return false;
  table.start_row();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!read_cell(input, labels, table.cell_text())) return false;
    table.end_cell();
    if (table.refused()) return true;
  }
  input.leave_level();
  if (!skip_row_count(input)) return false;
  input.leave_level();
  return true;
}

}  // namespace

std::optional<std::uint64_t> fill_table_from_data_set_bytes(std::string_view bytes,
                                                            const SchemaLabels& labels,
                                                            TextTable& table) {
  table.clear();
  MsgpackInput input(bytes);
  if (!enter_pair(input) || !read_title(input, table)) return std::nullopt;
  std::uint32_t rows = 0;
  if (!enter_array(input, rows)) return std::nullopt;
  for (std::uint32_t i = 0; i < rows; ++i) {
    if (!read_row(input, labels, table)) return std::nullopt;
    // A refused row fails the batch: what follows it is not read.
    if (table.refused()) return rows;
  }
  return rows;
}

void fill_data_set_to_table(const DataSet& data_set, bool with_header, const SchemaLabels& labels,
                            TextTable& table) {
  table.clear();
  if (with_header) {
    table.start_title();
    for (const std::string& name : data_set.column_names) add_title_cell(name, table);
  }
  for (const Row& row : data_set.rows) {
    table.start_row();
    for (const Value& value : row.data) {
      append_value_cell_text(table.cell_text(), value, labels);
      table.end_cell();
      if (table.refused()) return;
    }
  }
}

TextTable data_set_to_table(const DataSet& data_set, bool with_header, const SchemaLabels& labels) {
  TextTable table;
  fill_data_set_to_table(data_set, with_header, labels, table);
  return table;
}

std::vector<std::string> row_cell_texts(std::span<const Value> values, const SchemaLabels& labels) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const Value& value : values) texts.push_back(value_cell_text(value, labels));
  return texts;
}

}  // namespace velmoran
