/*
 * Reads the columns of one record batch into arrays, or only weighs them, by walking the field
 * tree depth first with a BatchReader over a BatchCursor that hands out nodes and buffers in the
 * file's order. Each read takes a node, cuts the asked rows to its length, reads the validity,
 * then picks by type among fixed-width values, bits, offsets, views, lists and structs, recursing
 * into children. Structs and fixed-size lists push their validity onto enclosing_ so nodes beneath
 * them know which rows mean something; read_items swaps that stack out around a list's items. Both
 * entry points release decompressed buffers after each column, and only the reading one checks
 * untaken buffers and kept rows at the end.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/data_type/arrow_types/arrow_batch_reader_internal.h"
#include "common/data_type/arrow_types/arrow_buffer_watches_internal.h"
#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "common/data_type/arrow_types/arrow_ipc_internal.h"

namespace velmoran {
namespace {

// The bits of the kept rows of a bitmap, a byte each: the bytes of one range of rows lie in
// one kept range of the bitmap.
BlockVector<std::uint8_t> unpacked_bits(const KeptBuffer& bitmap, const RowRanges& rows,
                                        ArrowMemoryAccount& account) {
  // The bits come out dense: k runs on across ranges, so the bit of the i-th kept row lands at
  // index i whatever gaps lie between the ranges.
  BlockVector<std::uint8_t> bits(&account);
  bits.resize(row_count(rows));
  KeptReader reader(bitmap);
  std::size_t k = 0;
  for (const RowRange& range : rows) {
    const std::size_t first = range.begin / 8;
    // The ranges must rise, since a KeptReader's positions never go back; the span starts at the
    // byte holding range.begin, so row 10 of a range from 8 is bit 10 % 8 = 2 of byte 10 / 8 - 1 =
    // 0.
    const Bytes bytes = reader.at(first, bitmap_bytes(range.end) - first);
    for (std::size_t row = range.begin; row < range.end; ++row) {
      bits[k++] = static_cast<std::uint8_t>((bytes[row / 8 - first] >> (row % 8)) & 1);
    }
  }
  return bits;
}

TextResult<void> check_fixed(std::uint64_t size, const ArrowNode& node, std::size_t width,
                             std::string_view column) {
  // Dividing instead of multiplying keeps the test from overflowing: a size of 30 with width 8
  // covers 30 / 8 = 3 values, so a node of 4 fails, naming 32 bytes needed.
  if (size / width < node.length) return too_short(column, "value", size, node.length * width);
  return {};
}

// All rows of a node of `length`.
RowRanges all_rows(std::size_t length, ArrowMemoryAccount& account) {
  RowRanges rows(&account);
  // An empty node gives no ranges at all, not a range {0, 0}.
  if (length > 0) rows.push_back({0, length});
  return rows;
}

// Numbers the items read, the kept `rows` of their node, as the file numbers them where those
// rows leave some out.
void number_as_the_file(BatchReader::NodeArray& items, RowRanges rows) {
  items.array.node_length = items.node_length;
  // No ranges, or one range from row 0, leave element k of the array at element k of the node, so
  // no numbering is stored; rows {[5, 9)} are stored, making element 0 the file's element 5.
  if (!(rows.empty() || (rows.size() == 1 && rows[0].begin == 0))) {
    items.array.node_rows = std::move(rows);
  }
}

}  // namespace

Failure<TextFailure> too_short(std::string_view column, std::string_view what, std::uint64_t size,
                               std::uint64_t needed) {
  return TextFailure::failure("the {} buffer of column {} holds {} bytes, {} are needed", what,
                              column, size, needed);
}

TextResult<BatchReader::NodeArray> BatchReader::read(const ArrowField& field,
                                                     std::optional<std::size_t> expected_length,
                                                     RowRanges& rows) {
  const std::string_view column = field.name;
  TRY_ASSIGN(const ArrowNode node, cursor_.next_node(column));
  // Only columns and struct fields pass an expected length; depth_ 0 tells a column, whose length
  // is its record batch's, from a struct's field.
  if (expected_length && node.length != *expected_length) {
    return TextFailure::failure("column {} has {} elements, its {}{}", column, node.length,
                                (depth_ == 0 ? "record batch " : "struct "), *expected_length);
  }
  // Cut before anything counts the rows, so every buffer below weighs only rows the node has.
  cut_to(rows, node.length);
  const ArrowAccountScope step(cursor_.account(), {"the arrays", column});
  NodeArray read{ArrowArray(ArrowArray::allocator_type(&cursor_.account())), node.length};
  // The aliasing constructor points at this field's type while sharing ownership of types_, so the
  // array keeps the whole field tree alive.
  read.array.type = ArrowTypeRef(std::shared_ptr<const ArrowType>(types_, &field.type));
  read.array.length = row_count(rows);
  cursor_.note_rows(read.array.length, column);
  // A Null node has no buffers in the format, so the cursor takes none for it.
  if (field.type.id == ArrowTypeId::Null) return read;
  TRY_ASSIGN(const std::size_t through_last_valid, read_validity(column, node, rows, read.array));
  // depth_ is raised only around the contents, so children read there see a nonzero depth; it is
  // lowered again before a failure returns.
  ++depth_;
  TextResult<void> contents = read_contents(field, node, rows, through_last_valid, read.array);
  --depth_;
  if (!contents.ok()) return fail(std::move(contents).error());
  return read;
}

// The validity of the kept rows, a byte each; the whole bitmap streams through, and its nulls
// are counted against the node's. Gives how many of the kept rows reach the last valid one.
// A bitmap of no bytes means no nulls, whatever the null count says.
TextResult<std::size_t> BatchReader::read_validity(std::string_view column, const ArrowNode& node,
                                                   const RowRanges& rows, ArrowArray& array) {
  const std::size_t count = row_count(rows);
  const std::size_t needed = bitmap_bytes(node.length);
  // The validity buffer is still taken, keeping nothing, so the cursor stays in step with the
  // file; with no nulls every kept row reaches the last valid one.
  if (node.null_count == 0 || (!node.null_count && cursor_.next_buffer_size().value_or(0) == 0)) {
    TRY(cursor_.next_buffer(column, "validity", needed, KeptRanges::none()));
    return count;
  }
  // Weighing knows only the rows of columns and struct fields: one range from row 0, which
  // the last valid row below its end bounds.
  assert(!cursor_.weighing() || rows.empty() || (rows.size() == 1 && rows[0].begin == 0));
  // Reading always streams the bitmap through the watch to count nulls; weighing watches only when
  // rows are kept, since only a watched buffer is decompressed then.
  const bool watched = !cursor_.weighing() || count > 0;
  ValidityWatch watch(node.length, rows.empty() ? 0 : rows.back().end);
  TRY_ASSIGN(const KeptBuffer bitmap,
             cursor_.next_buffer(column, "validity", needed, KeptRanges::of_bits(rows), count,
                                 watched ? &watch : nullptr));
  if (bitmap.size < needed) return too_short(column, "validity", bitmap.size, needed);
  // The counts are compared only when the bitmap was watched and the node gave a count.
  if (watched && node.null_count && watch.nulls() != *node.null_count) {
    return TextFailure::failure("column {} counts {} nulls, its validity bitmap {}", column,
                                *node.null_count, watch.nulls());
  }
  // The kept rows start at 0 here, so a last valid row of 6 gives 7 rows through it.
  if (cursor_.weighing()) return watch.last_valid() ? *watch.last_valid() + 1 : 0;
  const ArrowAccountScope step(cursor_.account(), {"the validity", column});
  array.valid = unpacked_bits(bitmap, rows, cursor_.account());
  const std::span<const std::uint8_t> valid = array.valid.span();
  const auto last = std::find(valid.rbegin(), valid.rend(), 1);
  // rend minus the reverse match is one past the last 1, or 0 when there is none: for {1, 0, 1, 0,
  // 0} it gives 3.
  const auto through_last_valid = static_cast<std::size_t>(valid.rend() - last);
  // A bitmap of all ones is dropped, as an empty validity means every row valid;
  // through_last_valid was taken before.
  if (std::find(array.valid.begin(), array.valid.end(), 0) == array.valid.end()) {
    array.valid.clear();
  }
  return through_last_valid;
}

TextResult<void> BatchReader::read_contents(const ArrowField& field, const ArrowNode& node,
                                            RowRanges& rows, std::size_t through_last_valid,
                                            ArrowArray& array) {
  const std::string_view column = field.name;
  const ArrowTypeId id = field.type.id;
  // Each kept row keeps width bytes of values; weighing stops once the size is checked.
  if (const std::size_t width = arrow_fixed_width(id); width > 0) {
    TRY_ASSIGN(const KeptBuffer values, cursor_.next_buffer(column, "value", node.length * width,
                                                            KeptRanges::of_rows(rows, width)));
    TRY(check_fixed(values.size, node, width, column));
    if (cursor_.weighing()) return {};
    TRY_ASSIGN(array.values, cursor_.column_bytes(values, column));
    return {};
  }
  switch (id) {
    case ArrowTypeId::Boolean:
      return read_bits(column, node, rows, array);
    case ArrowTypeId::Utf8:
    case ArrowTypeId::Binary:
      // The two offset widths share one template, 32 bits for the plain types, 64 for the large
      // ones.
      return read_offset_bytes<std::int32_t>(column, node, rows, through_last_valid, array);
    case ArrowTypeId::LargeUtf8:
    case ArrowTypeId::LargeBinary:
      return read_offset_bytes<std::int64_t>(column, node, rows, through_last_valid, array);
    case ArrowTypeId::Utf8View:
    case ArrowTypeId::BinaryView:
      return read_views(column, node, rows, through_last_valid, array);
    case ArrowTypeId::List:
      return read_list<std::int32_t>(field, node, rows, through_last_valid, array);
    case ArrowTypeId::LargeList:
      return read_list<std::int64_t>(field, node, rows, through_last_valid, array);
    case ArrowTypeId::FixedSizeList:
      return read_fixed_size_list(field, node, rows, array);
    case ArrowTypeId::Struct:
      return read_struct(field, node, rows, array);
    default:
      return TextFailure::failure("column {} has an unreadable type", column);
  }
}

TextResult<void> BatchReader::read_bits(std::string_view column, const ArrowNode& node,
                                        const RowRanges& rows, ArrowArray& array) {
  const std::size_t needed = bitmap_bytes(node.length);
  TRY_ASSIGN(
      const KeptBuffer bits,
      cursor_.next_buffer(column, "value", needed, KeptRanges::of_bits(rows), row_count(rows)));
  if (bits.size < needed) return too_short(column, "value", bits.size, needed);
  if (cursor_.weighing()) return {};
  const ArrowAccountScope step(cursor_.account(), {"the values", column});
  array.values = unpacked_bits(bits, rows, cursor_.account());
  return {};
}

TextResult<BatchReader::NodeArray> BatchReader::read_items(
    const ArrowField& field, RowRanges rows, std::pmr::vector<EnclosingValidity> enclosing) {
  // The items get their own enclosing stack and are not in a struct; both are put back whether the
  // read succeeds or not.
  std::pmr::vector<EnclosingValidity> around = std::exchange(enclosing_, std::move(enclosing));
  const bool in_struct = std::exchange(in_struct_, false);
  TextResult<NodeArray> items = read(field, std::nullopt, rows);
  enclosing_ = std::move(around);
  in_struct_ = in_struct;
  // Numbering runs only on success, on the rows after read has cut them.
  if (items.ok()) number_as_the_file(*items, std::move(rows));
  return items;
}

TextResult<void> BatchReader::read_fixed_size_list(const ArrowField& field, const ArrowNode& node,
                                                   const RowRanges& rows, ArrowArray& array) {
  const auto size = static_cast<std::size_t>(field.type.list_size);
  // Several ranges cost kRangeBytes each, taken from the budget before the item ranges are built.
  if (rows.size() > 1) {
    TRY(cursor_.take_held(rows.size() * kRangeBytes, {"the item ranges of", field.name, "take"}));
  }
  RowRanges item_rows = row_ranges();
  item_rows.reserve(rows.size());
  for (const RowRange& range : rows) {
    // Rows scale by the list size: rows [2, 5) of lists of 3 keep items [6, 15); a saturated
    // product caps instead of wrapping.
    add_range(item_rows, RowRange{static_cast<std::size_t>(saturated_product(range.begin, size)),
                                  static_cast<std::size_t>(saturated_product(range.end, size))});
  }
  // Item j is of row j / size, which a list of no items never asks.
  const std::size_t stride = std::max<std::size_t>(size, 1);
  std::pmr::vector<EnclosingValidity> enclosing(enclosing_, &cursor_.account());
  // Each enclosing row now covers stride times as many rows below: a struct row over lists of 3
  // covers 3 items.
  for (EnclosingValidity& around : enclosing) {
    around.stride = static_cast<std::size_t>(saturated_product(around.stride, stride));
  }
  // This list's validity was read before its contents, so the span points into array.valid, which
  // must stay in place while the items are read.
  enclosing.push_back({array.valid, stride});
  TRY_ASSIGN(NodeArray items,
             read_items(field.type.children[0], std::move(item_rows), std::move(enclosing)));
  // A list size of 0 needs no items; dividing keeps the test from overflowing.
  if (size != 0 && items.node_length / size < node.length) {
    return TextFailure::failure("the items of column {} are {}, fewer than {} lists of {}",
                                field.name, items.node_length, node.length, size);
  }
  array.children.push_back(std::move(items.array));
  return {};
}

TextResult<void> BatchReader::read_struct(const ArrowField& field, const ArrowNode& node,
                                          RowRanges& rows, ArrowArray& array) {
  // A field has the struct's length, so its rows are the struct's, uncut.
  enclosing_.push_back({array.valid, 1});
  const bool in_struct = std::exchange(in_struct_, true);
  TextResult<void> read_fields;
  for (const ArrowField& child : field.type.children) {
    TextResult<NodeArray> child_array = read(child, node.length, rows);
    if (!child_array.ok()) {
      // Breaking instead of returning lets the stack and in_struct_ be restored first.
      read_fields = fail(std::move(child_array).error());
      break;
    }
    array.children.push_back(std::move(child_array->array));
  }
  enclosing_.pop_back();
  in_struct_ = in_struct;
  return read_fields;
}

TextResult<std::pmr::vector<ArrowArray>> arrays_from_record_batch(
    const arrow_ipc::RecordBatch& batch, const SharedArrowFields& fields,
    const RecordBatchBuffers& buffers, std::shared_ptr<const std::string> file,
    ByteBudget& kept_budget, ArrowMemoryAccount& account) {
  BatchCursor cursor(batch, buffers, std::move(file), kept_budget, account, CursorMode::Read);
  BatchReader reader(cursor, fields);
  const auto rows = static_cast<std::size_t>(batch.length());
  std::pmr::vector<ArrowArray> arrays(&account);
  arrays.reserve(fields->size());
  for (const ArrowField& field : *fields) {
    // Every column starts from all rows of the batch.
    RowRanges column_rows = all_rows(rows, account);
    TRY_ASSIGN(BatchReader::NodeArray column, reader.read(field, rows, column_rows));
    arrays.push_back(std::move(column.array));
    // The column has taken or copied what it holds of the buffers decompressed for it, so they can
    // go.
    cursor.release_decompressed();
  }
  // These run once every column has been read, since they weigh all buffers taken.
  TRY(cursor.check_untaken_buffers());
  TRY(cursor.check_rows_kept(rows));
  return arrays;
}

TextResult<void> weigh_record_batch(const arrow_ipc::RecordBatch& batch,
                                    const SharedArrowFields& fields,
                                    const RecordBatchBuffers& buffers, ByteBudget& weighed,
                                    ArrowMemoryAccount& account) {
  // Weighing has no file, so nothing is read in place, and its budget is the weighed one.
  BatchCursor cursor(batch, buffers, nullptr, weighed, account, CursorMode::Weigh);
  BatchReader reader(cursor, fields);
  const auto rows = static_cast<std::size_t>(batch.length());
  for (const ArrowField& field : *fields) {
    RowRanges column_rows = all_rows(rows, account);
    TRY(reader.read(field, rows, column_rows));
    cursor.release_decompressed();
  }
  return {};
}

}  // namespace velmoran
