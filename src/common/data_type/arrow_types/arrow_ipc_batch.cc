#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/data_type/arrow_types/arrow_batch_cursor_internal.h"
#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "common/data_type/arrow_types/arrow_ipc_internal.h"
#include "common/data_type/arrow_types/arrow_little_endian.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kViewBytes = 16;
constexpr std::size_t kInlineViewBytes = 12;

// The rows [begin, end) of a node that its column keeps: all rows of a column or of a struct's
// field, of a list's items those that its rows take.
struct RowRange {
  std::size_t begin = 0;
  std::size_t end = 0;

  std::size_t size() const { return end - begin; }
};

std::size_t bitmap_bytes(std::size_t bits) { return (bits + 7) / 8; }

// The product, or the largest size when it has none: a range past every node, cut to one.
std::size_t saturated_product(std::size_t a, std::size_t b) {
  std::size_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? SIZE_MAX : product;
}

// `wanted` within the node's `length` rows.
RowRange cut_to(RowRange wanted, std::size_t length) {
  const std::size_t begin = std::min(wanted.begin, length);
  return {begin, std::clamp(wanted.end, begin, length)};
}

// The bytes of a bitmap that hold the bits of `rows`.
ArrowReach bits_reach(RowRange rows) {
  if (rows.size() == 0) return {};
  return ArrowReach::of({rows.begin / 8, bitmap_bytes(rows.end)});
}

Failure<TextFailure> too_short(std::string_view column, std::string_view what, std::size_t size,
                               std::size_t needed) {
  return TextFailure::failure("the {} buffer of column {} holds {} bytes, {} are needed", what,
                              column, size, needed);
}

// Bit `row` of a bitmap whose kept bytes start with the byte of bit `first`.
std::uint8_t bit_at(Bytes kept, std::size_t first, std::size_t row) {
  return static_cast<std::uint8_t>((kept[row / 8 - first / 8] >> (row % 8)) & 1);
}

// The null count is checked when the node's rows are all kept; of a part of them, the bitmap
// alone can tell.
TextResult<void> read_validity(const ReachedBuffer& bitmap, const ArrowNode& node, RowRange rows,
                               std::string_view column, ArrowArray& array) {
  if (node.null_count == 0) return {};
  const std::size_t needed = bitmap_bytes(node.length);
  if (!node.null_count && bitmap.size < needed) return {};
  if (bitmap.size < needed) return too_short(column, "validity", bitmap.size, needed);
  array.valid.resize(rows.size());
  std::size_t nulls = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    array.valid[i] = bit_at(bitmap.pieces[0], rows.begin, rows.begin + i);
    if (array.valid[i] == 0) ++nulls;
  }
  if (nulls == 0) array.valid.clear();
  if (rows.size() == node.length && node.null_count && nulls != *node.null_count) {
    return TextFailure::failure("column {} counts {} nulls, its validity bitmap {}", column,
                                *node.null_count, nulls);
  }
  return {};
}

TextResult<void> check_fixed(std::uint64_t size, const ArrowNode& node, std::size_t width,
                             std::string_view column) {
  if (size / width < node.length) return too_short(column, "value", size, node.length * width);
  return {};
}

TextResult<void> read_bits(const ReachedBuffer& bits, const ArrowNode& node, RowRange rows,
                           std::string_view column, ArrowArray& array) {
  const std::size_t needed = bitmap_bytes(node.length);
  if (bits.size < needed) return too_short(column, "value", bits.size, needed);
  array.values.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    array.values[i] = bit_at(bits.pieces[0], rows.begin, rows.begin + i);
  }
  return {};
}

// Whether a list keeps the items of its null rows: a struct's field does, as a path takes
// its steps from the items of its row whatever that row's null flag.
enum class NullRowItems { Dropped, Kept };

// The row of `rows` (counted from its start) whose end is the last a column keeps: its last
// valid one, or its last one when null rows count; none when no row counts.
std::optional<std::size_t> last_kept_row(const ArrowArray& array, RowRange rows,
                                         NullRowItems null_rows) {
  for (std::size_t i = rows.size(); i > 0; --i) {
    if (null_rows == NullRowItems::Kept || !array.is_null(i - 1)) return i - 1;
  }
  return std::nullopt;
}

// The offsets of a node as its offset buffer was reached: those of the kept rows (one more
// than the rows) and the node's last, neither checked yet.
template <typename Offset>
class ReachedOffsets {
 public:
  // What the offsets of a node's `rows` reach of its buffer, and its last offset.
  static ArrowReach reach(const ArrowNode& node, RowRange rows) {
    if (node.length == 0) return {};
    const ByteRange last{node.length * sizeof(Offset), (node.length + 1) * sizeof(Offset)};
    if (rows.size() == 0) return ArrowReach::of(last);
    const ByteRange kept{rows.begin * sizeof(Offset), (rows.end + 1) * sizeof(Offset)};
    return last_apart(node, rows) ? ArrowReach::of(kept, last) : ArrowReach::of(kept);
  }

  ReachedOffsets(const ReachedBuffer& buffer, const ArrowNode& node, RowRange rows)
      : buffer_(buffer), node_(node), rows_(rows) {}

  // Whether the buffer holds every offset of the node.
  bool complete() const {
    return node_.length == 0 || buffer_.size / sizeof(Offset) >= node_.length + 1;
  }
  TextResult<void> check_complete(std::string_view column) const {
    if (complete()) return {};
    return too_short(column, "offset", buffer_.size, (node_.length + 1) * sizeof(Offset));
  }

  // Offset `row` of the kept rows, counted from their start (up to their size).
  Offset at(std::size_t row) const {
    return load_little_endian<Offset>(buffer_.pieces[0].data() + row * sizeof(Offset));
  }
  Offset last() const {
    const Bytes piece = buffer_.pieces[rows_.size() > 0 && last_apart(node_, rows_) ? 1 : 0];
    return load_little_endian<Offset>(piece.data() + piece.size() - sizeof(Offset));
  }

  // What the node's data or items need: up to its last offset. A negative one needs nothing,
  // and reading the offsets refuses it.
  std::uint64_t needed() const { return node_.length == 0 ? 0 : nonnegative(last()); }

  // The data or items that the kept rows take up to the end of `last_row`, as the offsets
  // say before they are checked: nothing when there is no such row.
  ByteRange taken(std::optional<std::size_t> last_row) const {
    if (rows_.size() == 0 || !complete()) return {};
    const std::uint64_t begin = nonnegative(at(0));
    if (!last_row) return {begin, begin};
    return {begin, std::max(begin, nonnegative(at(*last_row + 1)))};
  }

  // Checks that the offsets ascend to at most `limit`, and keeps those of the kept rows
  // counted from the start of `kept`, the ones past it (of null rows) cut to its end.
  TextResult<void> read(std::uint64_t limit, ByteRange kept, std::string_view column,
                        ArrowArray& array) const {
    std::uint64_t previous = 0;
    if (rows_.size() > 0) array.offsets.resize(rows_.size() + 1);
    for (std::size_t i = 0; i < array.offsets.size(); ++i) {
      TRY(check(rows_.begin + i, at(i), previous, limit, column));
      previous = static_cast<std::uint64_t>(at(i));
      array.offsets[i] = std::min<std::uint64_t>(previous, kept.end) - kept.begin;
    }
    if (last_apart(node_, rows_)) TRY(check(node_.length, last(), previous, limit, column));
    return {};
  }

 private:
  // Whether the node's last offset lies apart from those of the kept rows.
  static bool last_apart(const ArrowNode& node, RowRange rows) {
    return node.length > 0 && (rows.size() == 0 || rows.end < node.length);
  }

  static std::uint64_t nonnegative(Offset offset) {
    return offset < 0 ? 0 : static_cast<std::uint64_t>(offset);
  }

  static TextResult<void> check(std::size_t index, Offset offset, std::uint64_t previous,
                                std::uint64_t limit, std::string_view column) {
    if (offset < 0 || static_cast<std::uint64_t>(offset) < previous ||
        static_cast<std::uint64_t>(offset) > limit) {
      return TextFailure::failure("offset {} of column {} is {}, outside {} to {}", index, column,
                                  offset, previous, limit);
    }
    return {};
  }

  const ReachedBuffer& buffer_;
  const ArrowNode& node_;
  RowRange rows_;
};

TextResult<void> check_utf8(const ArrowArray& array, std::string_view column) {
  for (std::size_t i = 0; i < array.length; ++i) {
    if (!array.is_null(i) && !is_valid_utf8(array.bytes_at(i))) {
      return TextFailure::failure("element {} of column {} is not valid UTF-8", i, column);
    }
  }
  return {};
}

// A view of 16 bytes: a length, then the bytes themselves when they fit in 12, otherwise a
// prefix, the index of a data buffer and the offset in it.
struct View {
  std::int32_t length = 0;
  std::int32_t buffer = 0;
  std::int32_t offset = 0;

  explicit View(const std::uint8_t* at)
      : length(load_little_endian<std::int32_t>(at)),
        buffer(load_little_endian<std::int32_t>(at + 8)),
        offset(load_little_endian<std::int32_t>(at + 12)) {}

  bool is_inline() const {
    return length >= 0 && static_cast<std::size_t>(length) <= kInlineViewBytes;
  }
};

// How far the valid views of the kept rows reach into each of `count` data buffers, as they
// say before they are checked.
std::vector<std::uint64_t> view_data_reach(Bytes views, const ArrowArray& array,
                                           std::size_t count) {
  std::vector<std::uint64_t> reach(count, 0);
  for (std::size_t i = 0; i < array.length && (i + 1) * kViewBytes <= views.size(); ++i) {
    const View view(views.data() + i * kViewBytes);
    if (array.is_null(i) || view.is_inline() || view.length < 0 || view.buffer < 0 ||
        static_cast<std::size_t>(view.buffer) >= count || view.offset < 0) {
      continue;
    }
    std::uint64_t& end = reach[static_cast<std::size_t>(view.buffer)];
    end = std::max(
        end, static_cast<std::uint64_t>(view.offset) + static_cast<std::uint64_t>(view.length));
  }
  return reach;
}

class BatchReader {
 public:
  explicit BatchReader(BatchCursor& cursor) : cursor_(cursor) {}

  // One node read, with the length it has in the file.
  struct NodeArray {
    ArrowArray array;
    std::size_t node_length = 0;
  };

  // The `wanted` rows of the next node, cut to its length. Recursion follows the field tree,
  // whose depth the schema reader bounds. Columns and struct fields have the length of their
  // batch or struct; list items any.
  TextResult<NodeArray> read(const ArrowField& field, std::optional<std::size_t> expected_length,
                             RowRange wanted, NullRowItems null_rows = NullRowItems::Dropped) {
    const std::string_view column = field.name;
    TRY_ASSIGN(const ArrowNode node, cursor_.next_node(column));
    if (expected_length && node.length != *expected_length) {
      return TextFailure::failure("column {} has {} elements, its {}{}", column, node.length,
                                  (depth_ == 0 ? "record batch " : "struct "), *expected_length);
    }
    const RowRange rows = cut_to(wanted, node.length);
    NodeArray read{ArrowArray{}, node.length};
    read.array.type = field.type;
    read.array.length = rows.size();
    if (field.type.id == ArrowTypeId::Null) return read;
    const ArrowReach bitmap = node.null_count == 0 ? ArrowReach{} : bits_reach(rows);
    TRY_ASSIGN(const ReachedBuffer validity,
               cursor_.next_buffer(column, "validity", bitmap_bytes(node.length), bitmap));
    TRY(read_validity(validity, node, rows, column, read.array));
    ++depth_;
    TextResult<void> contents = read_contents(field, node, rows, null_rows, read.array);
    --depth_;
    if (!contents.ok()) return fail(std::move(contents).error());
    return read;
  }

 private:
  TextResult<void> read_contents(const ArrowField& field, const ArrowNode& node, RowRange rows,
                                 NullRowItems null_rows, ArrowArray& array) {
    const std::string_view column = field.name;
    const ArrowTypeId id = field.type.id;
    if (const std::size_t width = arrow_fixed_width(id); width > 0) {
      TRY_ASSIGN(const ReachedBuffer values,
                 cursor_.next_buffer(column, "value", node.length * width,
                                     ArrowReach::of({rows.begin * width, rows.end * width})));
      TRY(check_fixed(values.size, node, width, column));
      array.values = cursor_.owned(values.pieces[0]);
      return {};
    }
    switch (id) {
      case ArrowTypeId::Boolean: {
        TRY_ASSIGN(
            const ReachedBuffer bits,
            cursor_.next_buffer(column, "value", bitmap_bytes(node.length), bits_reach(rows)));
        return read_bits(bits, node, rows, column, array);
      }
      case ArrowTypeId::Utf8:
      case ArrowTypeId::Binary:
        return read_offset_bytes<std::int32_t>(column, node, rows, array);
      case ArrowTypeId::LargeUtf8:
      case ArrowTypeId::LargeBinary:
        return read_offset_bytes<std::int64_t>(column, node, rows, array);
      case ArrowTypeId::Utf8View:
      case ArrowTypeId::BinaryView:
        return read_views(column, node, rows, array);
      case ArrowTypeId::List:
        return read_list<std::int32_t>(field, node, rows, null_rows, array);
      case ArrowTypeId::LargeList:
        return read_list<std::int64_t>(field, node, rows, null_rows, array);
      case ArrowTypeId::FixedSizeList:
        return read_fixed_size_list(field, node, rows, array);
      case ArrowTypeId::Struct:
        return read_struct(field, node, rows, array);
      default:
        return TextFailure::failure("column {} has an unreadable type", column);
    }
  }

  template <typename Offset>
  TextResult<ReachedBuffer> next_offset_buffer(std::string_view column, const ArrowNode& node,
                                               RowRange rows) {
    return cursor_.next_buffer(column, "offset", (node.length + 1) * sizeof(Offset),
                               ReachedOffsets<Offset>::reach(node, rows));
  }

  // The data of the kept rows up to the end of the last valid one: a null row may span any
  // bytes, and those past the valid rows are not kept.
  template <typename Offset>
  TextResult<void> read_offset_bytes(std::string_view column, const ArrowNode& node, RowRange rows,
                                     ArrowArray& array) {
    TRY_ASSIGN(const ReachedBuffer buffer, next_offset_buffer<Offset>(column, node, rows));
    const ReachedOffsets<Offset> offsets(buffer, node, rows);
    TRY(offsets.check_complete(column));
    const ByteRange kept = offsets.taken(last_kept_row(array, rows, NullRowItems::Dropped));
    TRY_ASSIGN(const ReachedBuffer data,
               cursor_.next_buffer(column, "data", offsets.needed(), ArrowReach::of(kept)));
    TRY(offsets.read(data.size, kept, column, array));
    array.data = cursor_.owned(data.pieces[0]);
    if (is_arrow_string(array.type.id)) TRY(check_utf8(array, column));
    return {};
  }

  // Views of 16 bytes (View). Their bytes are copied out, so a column may not refer to more
  // bytes than the batch's buffers hold all together, and what they copy out of compressed
  // buffers counts against the budget of kept bytes beside those buffers' reach. A data buffer
  // is kept as far as the valid views reach into it.
  TextResult<void> read_views(std::string_view column, const ArrowNode& node, RowRange rows,
                              ArrowArray& array) {
    TRY_ASSIGN(
        const ReachedBuffer views,
        cursor_.next_buffer(column, "view", node.length * kViewBytes,
                            ArrowReach::of({rows.begin * kViewBytes, rows.end * kViewBytes})));
    TRY_ASSIGN(const std::size_t count, cursor_.next_variadic_count(column));
    const std::vector<std::uint64_t> reach = view_data_reach(views.pieces[0], array, count);
    std::vector<ReachedBuffer> data;
    data.reserve(count);
    std::uint64_t data_bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
      TRY_ASSIGN(ReachedBuffer buffer,
                 cursor_.next_buffer(column, "data", std::nullopt, ArrowReach::of({0, reach[i]})));
      data_bytes += buffer.size;
      data.push_back(buffer);
    }
    if (views.size / kViewBytes < node.length) {
      return too_short(column, "view", views.size, node.length * kViewBytes);
    }
    TRY(take_view_copies(views.pieces[0], data, data_bytes + node.length * kInlineViewBytes, column,
                         array));
    array.offsets.assign(rows.size() == 0 ? 0 : rows.size() + 1, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!array.is_null(i)) {
        TRY_ASSIGN(const Bytes bytes, view_bytes(views.pieces[0], i, data, column));
        array.data.insert(array.data.end(), bytes.begin(), bytes.end());
      }
      array.offsets[i + 1] = array.data.size();
    }
    if (is_arrow_string(array.type.id)) TRY(check_utf8(array, column));
    return {};
  }

  // Checks every valid view of the kept rows and what they copy out, at most `copy_limit`
  // bytes, and reserves room for the copies once.
  TextResult<void> take_view_copies(Bytes views, const std::vector<ReachedBuffer>& data,
                                    std::uint64_t copy_limit, std::string_view column,
                                    ArrowArray& array) {
    std::uint64_t copies = 0;
    std::uint64_t compressed_copies = 0;
    for (std::size_t i = 0; i < array.length; ++i) {
      if (array.is_null(i)) continue;
      TRY_ASSIGN(const Bytes bytes, view_bytes(views, i, data, column));
      if (bytes.size() > copy_limit - copies) {
        return TextFailure::failure(
            "the views of column {} refer to more bytes than its buffers hold", column);
      }
      copies += bytes.size();
      const View view(views.data() + i * kViewBytes);
      if (!view.is_inline() && data[static_cast<std::size_t>(view.buffer)].compressed) {
        compressed_copies += bytes.size();
      }
    }
    TRY(cursor_.take_copies(compressed_copies, column));
    array.data.reserve(static_cast<std::size_t>(copies));
    return {};
  }

  static TextResult<Bytes> view_bytes(Bytes views, std::size_t row,
                                      const std::vector<ReachedBuffer>& data,
                                      std::string_view column) {
    const View view(views.data() + row * kViewBytes);
    if (view.length < 0) {
      return TextFailure::failure("a view of column {} has a negative length", column);
    }
    const auto size = static_cast<std::size_t>(view.length);
    if (view.is_inline()) return views.subspan(row * kViewBytes + 4, size);
    const auto index = static_cast<std::size_t>(view.buffer);
    const auto offset = static_cast<std::size_t>(view.offset);
    if (view.buffer < 0 || index >= data.size() || view.offset < 0 || offset > data[index].size ||
        size > data[index].size - offset) {
      return TextFailure::failure("a view of column {} lies outside its data buffers", column);
    }
    // A valid view lies within its buffer's reach, which it counted in.
    return data[index].pieces[0].subspan(offset, size);
  }

  // The items of the kept rows up to the end of the last valid one (or the last one, when the
  // list keeps the items of null rows), as the offsets say before they are checked, which
  // is after the items are read, as before.
  template <typename Offset>
  TextResult<void> read_list(const ArrowField& field, const ArrowNode& node, RowRange rows,
                             NullRowItems null_rows, ArrowArray& array) {
    TRY_ASSIGN(const ReachedBuffer buffer, next_offset_buffer<Offset>(field.name, node, rows));
    const ReachedOffsets<Offset> offsets(buffer, node, rows);
    const ByteRange taken = offsets.taken(last_kept_row(array, rows, null_rows));
    TRY_ASSIGN(NodeArray items,
               read(field.type.children[0], std::nullopt, {taken.begin, taken.end}));
    TRY(offsets.check_complete(field.name));
    const RowRange kept = cut_to({taken.begin, taken.end}, items.node_length);
    TRY(offsets.read(items.node_length, {kept.begin, kept.end}, field.name, array));
    array.children.push_back(std::move(items.array));
    return {};
  }

  TextResult<void> read_fixed_size_list(const ArrowField& field, const ArrowNode& node,
                                        RowRange rows, ArrowArray& array) {
    const auto size = static_cast<std::size_t>(field.type.list_size);
    TRY_ASSIGN(NodeArray items,
               read(field.type.children[0], std::nullopt,
                    {saturated_product(rows.begin, size), saturated_product(rows.end, size)}));
    if (size != 0 && items.node_length / size < node.length) {
      return TextFailure::failure("the items of column {} are {}, fewer than {} lists of {}",
                                  field.name, items.node_length, node.length, size);
    }
    array.children.push_back(std::move(items.array));
    return {};
  }

  TextResult<void> read_struct(const ArrowField& field, const ArrowNode& node, RowRange rows,
                               ArrowArray& array) {
    for (const ArrowField& child : field.type.children) {
      TRY_ASSIGN(NodeArray child_array, read(child, node.length, rows, NullRowItems::Kept));
      array.children.push_back(std::move(child_array.array));
    }
    return {};
  }

  BatchCursor& cursor_;
  std::size_t depth_ = 0;
};

}  // namespace

TextResult<std::vector<ArrowArray>> arrays_from_record_batch(const arrow_ipc::RecordBatch& batch,
                                                             std::span<const ArrowField> fields,
                                                             const RecordBatchBuffers& buffers,
                                                             ByteBudget& kept_budget) {
  BatchCursor cursor(batch, buffers, kept_budget);
  BatchReader reader(cursor);
  const auto rows = static_cast<std::size_t>(batch.length());
  std::vector<ArrowArray> arrays;
  for (const ArrowField& field : fields) {
    TRY_ASSIGN(BatchReader::NodeArray column, reader.read(field, rows, {0, rows}));
    arrays.push_back(std::move(column.array));
    cursor.release_decompressed();
  }
  TRY(cursor.check_untaken_buffers());
  TRY(cursor.check_rows_kept(rows));
  return arrays;
}

}  // namespace velmoran
