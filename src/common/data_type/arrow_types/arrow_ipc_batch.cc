#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/data_type/arrow_types/arrow_batch_cursor_internal.h"
#include "common/data_type/arrow_types/arrow_buffer_watches_internal.h"
#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "common/data_type/arrow_types/arrow_ipc_internal.h"
#include "common/data_type/arrow_types/arrow_little_endian.h"
#include "common/data_type/arrow_types/arrow_row_ranges_internal.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kViewBytes = 16;
constexpr std::size_t kInlineViewBytes = 12;

// The bits of the kept rows of a bitmap, a byte each: the bytes of one range of rows lie in
// one kept range of the bitmap.
std::vector<std::uint8_t> unpacked_bits(const ReachedBuffer& bitmap, const RowRanges& rows) {
  std::vector<std::uint8_t> bits(row_count(rows));
  std::size_t k = 0;
  for (const RowRange& range : rows) {
    const std::uint64_t first = range.begin / 8;
    const Bytes bytes = bitmap.at(first, static_cast<std::size_t>(bitmap_bytes(range.end) - first));
    for (std::uint64_t row = range.begin; row < range.end; ++row) {
      bits[k++] = static_cast<std::uint8_t>((bytes[row / 8 - first] >> (row % 8)) & 1);
    }
  }
  return bits;
}

Failure<TextFailure> too_short(std::string_view column, std::string_view what, std::uint64_t size,
                               std::uint64_t needed) {
  return TextFailure::failure("the {} buffer of column {} holds {} bytes, {} are needed", what,
                              column, size, needed);
}

TextResult<void> check_fixed(std::uint64_t size, const ArrowNode& node, std::size_t width,
                             std::string_view column) {
  if (size / width < node.length) return too_short(column, "value", size, node.length * width);
  return {};
}

// Whether a list keeps the items of its null rows: a struct's field does, as a path takes
// its steps from the items of its row whatever that row's null flag.
enum class NullRowItems { Dropped, Kept };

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

  explicit View(Bytes at)
      : length(load_little_endian<std::int32_t>(at.data())),
        buffer(load_little_endian<std::int32_t>(at.data() + 8)),
        offset(load_little_endian<std::int32_t>(at.data() + 12)) {}

  bool is_inline() const {
    return length >= 0 && static_cast<std::size_t>(length) <= kInlineViewBytes;
  }
  // Whether the view names a data buffer of `count` and a place in it, not yet checked
  // against that buffer's size.
  bool refers_within(std::size_t count) const {
    return !is_inline() && length >= 0 && buffer >= 0 && static_cast<std::size_t>(buffer) < count &&
           offset >= 0;
  }
};

// The bytes that the valid views among the first `reached` kept rows use in each of `count`
// data buffers, as they say before they are checked: sorted and joined.
std::vector<std::vector<ByteRange>> view_data_ranges(const ReachedBuffer& views,
                                                     const RowRanges& rows, std::size_t reached,
                                                     const ArrowArray& array, std::size_t count) {
  std::vector<std::vector<ByteRange>> used(count);
  for_each_row(first_rows(rows, reached), [&](std::size_t k, std::size_t row) {
    if (array.is_null(k) || (row + 1) * kViewBytes > views.size) return;
    const View view(views.at(row * kViewBytes, kViewBytes));
    if (!view.refers_within(count)) return;
    const auto begin = static_cast<std::uint64_t>(view.offset);
    used[static_cast<std::size_t>(view.buffer)].push_back(
        {begin, begin + static_cast<std::uint64_t>(view.length)});
  });
  for (std::vector<ByteRange>& ranges : used) {
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    std::vector<ByteRange> joined;
    for (const ByteRange& range : ranges) add_range(joined, range);
    ranges = std::move(joined);
  }
  return used;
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
                             RowRanges wanted, NullRowItems null_rows = NullRowItems::Dropped) {
    const std::string_view column = field.name;
    TRY_ASSIGN(const ArrowNode node, cursor_.next_node(column));
    if (expected_length && node.length != *expected_length) {
      return TextFailure::failure("column {} has {} elements, its {}{}", column, node.length,
                                  (depth_ == 0 ? "record batch " : "struct "), *expected_length);
    }
    const RowRanges rows = cut_to(std::move(wanted), node.length);
    NodeArray read{ArrowArray{}, node.length};
    read.array.type = field.type;
    read.array.length = row_count(rows);
    if (field.type.id == ArrowTypeId::Null) return read;
    TRY_ASSIGN(const std::size_t reached, read_validity(column, node, rows, read.array));
    ++depth_;
    TextResult<void> contents = read_contents(field, node, rows, reached, null_rows, read.array);
    --depth_;
    if (!contents.ok()) return fail(std::move(contents).error());
    return read;
  }

 private:
  // The validity of the kept rows, a byte each; the whole bitmap streams through, and its nulls
  // are counted against the node's. Gives how many of the kept rows reach the last valid one.
  TextResult<std::size_t> read_validity(std::string_view column, const ArrowNode& node,
                                        const RowRanges& rows, ArrowArray& array) {
    const std::size_t count = row_count(rows);
    const std::size_t needed = bitmap_bytes(node.length);
    if (node.null_count == 0 ||
        (!node.null_count && cursor_.next_buffer_size().value_or(0) < needed)) {
      TRY(cursor_.next_buffer(column, "validity", needed, {}));
      return count;
    }
    // Weighing needs the last valid row of the rows it knows; those are one range from 0.
    const bool watched = !cursor_.weighing() || count > 0;
    ValidityWatch watch(node.length, rows.empty() ? 0 : static_cast<std::size_t>(rows.back().end));
    TRY_ASSIGN(const ReachedBuffer bitmap,
               cursor_.next_buffer(column, "validity", needed, bit_ranges(rows), count,
                                   watched ? &watch : nullptr));
    if (bitmap.size < needed) return too_short(column, "validity", bitmap.size, needed);
    if (watched && node.null_count && watch.nulls() != *node.null_count) {
      return TextFailure::failure("column {} counts {} nulls, its validity bitmap {}", column,
                                  *node.null_count, watch.nulls());
    }
    if (cursor_.weighing()) return watch.last_valid() ? *watch.last_valid() + 1 : 0;
    array.valid = unpacked_bits(bitmap, rows);
    const auto last = std::find(array.valid.rbegin(), array.valid.rend(), 1);
    const auto reached = static_cast<std::size_t>(array.valid.rend() - last);
    if (std::find(array.valid.begin(), array.valid.end(), 0) == array.valid.end()) {
      array.valid.clear();
    }
    return reached;
  }

  TextResult<void> read_contents(const ArrowField& field, const ArrowNode& node,
                                 const RowRanges& rows, std::size_t reached, NullRowItems null_rows,
                                 ArrowArray& array) {
    const std::string_view column = field.name;
    const ArrowTypeId id = field.type.id;
    if (const std::size_t width = arrow_fixed_width(id); width > 0) {
      TRY_ASSIGN(
          const ReachedBuffer values,
          cursor_.next_buffer(column, "value", node.length * width, byte_ranges(rows, width)));
      TRY(check_fixed(values.size, node, width, column));
      if (!cursor_.weighing()) array.values = cursor_.column_bytes(values);
      return {};
    }
    switch (id) {
      case ArrowTypeId::Boolean:
        return read_bits(column, node, rows, array);
      case ArrowTypeId::Utf8:
      case ArrowTypeId::Binary:
        return read_offset_bytes<std::int32_t>(column, node, rows, reached, array);
      case ArrowTypeId::LargeUtf8:
      case ArrowTypeId::LargeBinary:
        return read_offset_bytes<std::int64_t>(column, node, rows, reached, array);
      case ArrowTypeId::Utf8View:
      case ArrowTypeId::BinaryView:
        return read_views(column, node, rows, reached, array);
      case ArrowTypeId::List:
        return read_list<std::int32_t>(field, node, rows, reached, null_rows, array);
      case ArrowTypeId::LargeList:
        return read_list<std::int64_t>(field, node, rows, reached, null_rows, array);
      case ArrowTypeId::FixedSizeList:
        return read_fixed_size_list(field, node, rows, array);
      case ArrowTypeId::Struct:
        return read_struct(field, node, rows, array);
      default:
        return TextFailure::failure("column {} has an unreadable type", column);
    }
  }

  TextResult<void> read_bits(std::string_view column, const ArrowNode& node, const RowRanges& rows,
                             ArrowArray& array) {
    const std::size_t needed = bitmap_bytes(node.length);
    TRY_ASSIGN(const ReachedBuffer bits,
               cursor_.next_buffer(column, "value", needed, bit_ranges(rows), row_count(rows)));
    if (bits.size < needed) return too_short(column, "value", bits.size, needed);
    if (cursor_.weighing()) return {};
    array.values = unpacked_bits(bits, rows);
    return {};
  }

  // The offsets of a node, checked as the whole buffer streams through: none negative, none
  // below the one before, none past `limit` (what the data or items hold). Of the kept rows,
  // those of the first `reached` are kept, which is as far as their data or items are read.
  struct ReadOffsets {
    ReachedBuffer buffer;
    std::uint64_t last = 0;  // what the data or items need: up to the last offset
  };

  // What the offsets of the kept rows hold, widened to 8 bytes.
  static std::uint64_t widened_offsets_bytes(const RowRanges& rows) {
    return rows.empty() ? 0 : (row_count(rows) + 1) * sizeof(std::uint64_t);
  }

  // Offset `i` of `offsets`, which the watch has checked: none is negative.
  template <typename Offset>
  static std::uint64_t offset_at(Bytes offsets, std::size_t i) {
    return static_cast<std::uint64_t>(
        load_little_endian<Offset>(offsets.data() + i * sizeof(Offset)));
  }

  template <typename Offset>
  TextResult<ReadOffsets> read_offsets(std::string_view column, const ArrowNode& node,
                                       const RowRanges& rows, std::size_t reached,
                                       std::optional<std::uint64_t> limit) {
    const std::uint64_t needed = (node.length + 1) * sizeof(Offset);
    OffsetsWatch<Offset> watch(node.length == 0 ? 0 : node.length + 1, limit.value_or(UINT64_MAX));
    TRY_ASSIGN(
        ReachedBuffer buffer,
        cursor_.next_buffer(column, "offset", needed,
                            byte_ranges(first_rows(rows, reached), sizeof(Offset), sizeof(Offset)),
                            widened_offsets_bytes(rows), cursor_.weighing() ? nullptr : &watch));
    if (node.length > 0 && buffer.size < needed) {
      return too_short(column, "offset", buffer.size, needed);
    }
    TRY(watch.result(column));
    return ReadOffsets{std::move(buffer), watch.last()};
  }

  // The data of the valid rows alone, one after the other: a null row keeps none of the bytes
  // it spans, wherever they lie.
  template <typename Offset>
  TextResult<void> read_offset_bytes(std::string_view column, const ArrowNode& node,
                                     const RowRanges& rows, std::size_t reached,
                                     ArrowArray& array) {
    TRY_ASSIGN(const ReadOffsets offsets,
               read_offsets<Offset>(column, node, rows, reached, cursor_.next_buffer_size(1)));
    std::vector<ByteRange> used;
    if (!cursor_.weighing()) {
      used = kept_spans<Offset>(offsets, rows, reached, NullRowItems::Dropped, array);
    }
    // Weighing, the last offset is not known, nor is the data weighed yet.
    const std::optional<std::uint64_t> needed =
        cursor_.weighing() ? std::nullopt : std::optional(offsets.last);
    TRY_ASSIGN(const ReachedBuffer data,
               cursor_.next_buffer(column, "data", needed, std::move(used)));
    if (cursor_.weighing()) return {};
    array.data = cursor_.column_bytes(data);
    if (is_arrow_string(array.type.id)) TRY(check_utf8(array, column));
    return {};
  }

  // What the kept rows take of the data or items their offsets point into: the spans of the
  // first `reached` rows that keep theirs (the valid ones, or all when `null_rows` says so),
  // joined. Sets the array's offsets to where each row's span now starts.
  template <typename Offset>
  std::vector<ByteRange> kept_spans(const ReadOffsets& offsets, const RowRanges& rows,
                                    std::size_t reached, NullRowItems null_rows,
                                    ArrowArray& array) {
    std::vector<ByteRange> spans;
    if (array.length == 0) return spans;
    array.offsets.assign(array.length + 1, 0);
    std::size_t k = 0;
    for (const RowRange& range : rows) {
      // The offsets of the range's rows before `reached`, and the one after them, lie in one
      // kept range of the buffer.
      const auto count = static_cast<std::size_t>(range.size());
      const std::size_t with_offsets = std::min(count, reached - std::min(reached, k));
      const Bytes kept =
          offsets.buffer.at(range.begin * sizeof(Offset),
                            with_offsets == 0 ? 0 : (with_offsets + 1) * sizeof(Offset));
      if (null_rows == NullRowItems::Kept || array.valid.empty()) {
        // Every row keeps its span, so the range keeps one span.
        const std::uint64_t first = with_offsets == 0 ? 0 : offset_at<Offset>(kept, 0);
        const std::uint64_t base = array.offsets[k];
        for (std::size_t i = 0; i < with_offsets; ++i) {
          array.offsets[k + i + 1] = base + offset_at<Offset>(kept, i + 1) - first;
        }
        for (std::size_t i = with_offsets; i < count; ++i) {
          array.offsets[k + i + 1] = array.offsets[k + i];
        }
        if (with_offsets > 0) add_range(spans, {first, offset_at<Offset>(kept, with_offsets)});
        k += count;
        continue;
      }
      for (std::size_t i = 0; i < count; ++i, ++k) {
        std::uint64_t size = 0;
        if (i < with_offsets && !array.is_null(k)) {
          const ByteRange span{offset_at<Offset>(kept, i), offset_at<Offset>(kept, i + 1)};
          add_range(spans, span);
          size = span.size();
        }
        array.offsets[k + 1] = array.offsets[k] + size;
      }
    }
    return spans;
  }

  // Views of 16 bytes (View). Their bytes are copied out, so a column may not refer to more
  // bytes than the batch's buffers hold all together, and what they copy out of compressed
  // buffers counts against the budget of kept bytes beside those buffers' kept ranges. Of a
  // data buffer, the bytes that valid views use are kept.
  TextResult<void> read_views(std::string_view column, const ArrowNode& node, const RowRanges& rows,
                              std::size_t reached, ArrowArray& array) {
    TRY_ASSIGN(const ReachedBuffer views,
               cursor_.next_buffer(column, "view", node.length * kViewBytes,
                                   byte_ranges(first_rows(rows, reached), kViewBytes),
                                   widened_offsets_bytes(rows)));
    TRY_ASSIGN(const std::size_t count, cursor_.next_variadic_count(column));
    std::vector<std::vector<ByteRange>> used(count);
    if (!cursor_.weighing()) used = view_data_ranges(views, rows, reached, array, count);
    std::vector<ReachedBuffer> data;
    data.reserve(count);
    std::uint64_t data_bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
      TRY_ASSIGN(ReachedBuffer buffer,
                 cursor_.next_buffer(column, "data", std::nullopt, std::move(used[i])));
      data_bytes += buffer.size;
      data.push_back(std::move(buffer));
    }
    if (views.size / kViewBytes < node.length) {
      return too_short(column, "view", views.size, node.length * kViewBytes);
    }
    if (cursor_.weighing()) return {};
    TRY_ASSIGN(const std::uint64_t copies,
               take_view_copies(views, rows, reached, data,
                                data_bytes + node.length * kInlineViewBytes, column, array));
    std::vector<std::uint8_t> copied;
    copied.reserve(static_cast<std::size_t>(copies));
    array.offsets.assign(array.length == 0 ? 0 : array.length + 1, 0);
    for_each_row(rows, [&](std::size_t k, std::size_t row) {
      if (k < reached && !array.is_null(k)) {
        const Bytes bytes = view_bytes(views, row, data).value();
        copied.insert(copied.end(), bytes.begin(), bytes.end());
      }
      array.offsets[k + 1] = copied.size();
    });
    array.data = std::move(copied);
    if (is_arrow_string(array.type.id)) TRY(check_utf8(array, column));
    return {};
  }

  // Checks every valid view of the kept rows and what they copy out, at most `copy_limit`
  // bytes, and takes what they copy out of compressed buffers from the budget. Gives what they
  // copy in all.
  TextResult<std::uint64_t> take_view_copies(const ReachedBuffer& views, const RowRanges& rows,
                                             std::size_t reached,
                                             const std::vector<ReachedBuffer>& data,
                                             std::uint64_t copy_limit, std::string_view column,
                                             ArrowArray& array) {
    std::uint64_t copies = 0;
    std::uint64_t compressed_copies = 0;
    TextResult<void> checked;
    for_each_row(first_rows(rows, reached), [&](std::size_t k, std::size_t row) {
      if (!checked.ok() || array.is_null(k)) return;
      const TextResult<Bytes> bytes = view_bytes(views, row, data);
      if (!bytes.ok()) {
        checked = TextFailure::failure("a view of column {} {}", column, bytes.error().text());
        return;
      }
      if (bytes->size() > copy_limit - copies) {
        checked = TextFailure::failure(
            "the views of column {} refer to more bytes than its buffers hold", column);
        return;
      }
      copies += bytes->size();
      const View view(views.at(row * kViewBytes, kViewBytes));
      if (!view.is_inline() && data[static_cast<std::size_t>(view.buffer)].compressed) {
        compressed_copies += bytes->size();
      }
    });
    TRY(std::move(checked));
    TRY(cursor_.take_copies(compressed_copies, column));
    return copies;
  }

  // The bytes of the view of `row`, or why they cannot be had.
  static TextResult<Bytes> view_bytes(const ReachedBuffer& views, std::size_t row,
                                      const std::vector<ReachedBuffer>& data) {
    const Bytes at = views.at(row * kViewBytes, kViewBytes);
    const View view(at);
    if (view.length < 0) return TextFailure::failure("has a negative length");
    const auto size = static_cast<std::size_t>(view.length);
    if (view.is_inline()) return at.subspan(4, size);
    const auto index = static_cast<std::size_t>(view.buffer);
    const auto offset = static_cast<std::uint64_t>(view.offset);
    if (!view.refers_within(data.size()) || offset > data[index].size ||
        size > data[index].size - offset) {
      return TextFailure::failure("lies outside its data buffers");
    }
    // A valid view lies within the kept ranges of its buffer, which its bytes were added to.
    return data[index].at(offset, size);
  }

  // The items of the rows that keep theirs (the valid rows, or all rows when `null_rows` says
  // so), read by the same rule, one after the other.
  template <typename Offset>
  TextResult<void> read_list(const ArrowField& field, const ArrowNode& node, const RowRanges& rows,
                             std::size_t reached, NullRowItems null_rows, ArrowArray& array) {
    if (null_rows == NullRowItems::Kept) reached = array.length;
    TRY_ASSIGN(const ReadOffsets offsets,
               read_offsets<Offset>(field.name, node, rows, reached, cursor_.next_node_length()));
    RowRanges items;
    if (!cursor_.weighing()) items = kept_spans<Offset>(offsets, rows, reached, null_rows, array);
    TRY_ASSIGN(NodeArray read_items, read(field.type.children[0], std::nullopt, std::move(items)));
    array.children.push_back(std::move(read_items.array));
    return {};
  }

  TextResult<void> read_fixed_size_list(const ArrowField& field, const ArrowNode& node,
                                        const RowRanges& rows, ArrowArray& array) {
    const auto size = static_cast<std::uint64_t>(field.type.list_size);
    TRY_ASSIGN(NodeArray items,
               read(field.type.children[0], std::nullopt, byte_ranges(rows, size)));
    if (size != 0 && items.node_length / size < node.length) {
      return TextFailure::failure("the items of column {} are {}, fewer than {} lists of {}",
                                  field.name, items.node_length, node.length, size);
    }
    array.children.push_back(std::move(items.array));
    return {};
  }

  TextResult<void> read_struct(const ArrowField& field, const ArrowNode& node,
                               const RowRanges& rows, ArrowArray& array) {
    for (const ArrowField& child : field.type.children) {
      TRY_ASSIGN(NodeArray child_array, read(child, node.length, rows, NullRowItems::Kept));
      array.children.push_back(std::move(child_array.array));
    }
    return {};
  }

  BatchCursor& cursor_;
  std::size_t depth_ = 0;
};

// All rows of a node of `length`.
RowRanges all_rows(std::size_t length) {
  if (length == 0) return {};
  return {{0, length}};
}

}  // namespace

TextResult<std::vector<ArrowArray>> arrays_from_record_batch(
    const arrow_ipc::RecordBatch& batch, std::span<const ArrowField> fields,
    const RecordBatchBuffers& buffers, std::shared_ptr<const std::string> file,
    ByteBudget& kept_budget) {
  BatchCursor cursor(batch, buffers, std::move(file), kept_budget, CursorMode::Read);
  BatchReader reader(cursor);
  const auto rows = static_cast<std::size_t>(batch.length());
  std::vector<ArrowArray> arrays;
  for (const ArrowField& field : fields) {
    TRY_ASSIGN(BatchReader::NodeArray column, reader.read(field, rows, all_rows(rows)));
    arrays.push_back(std::move(column.array));
    cursor.release_decompressed();
  }
  TRY(cursor.check_untaken_buffers());
  TRY(cursor.check_rows_kept(rows));
  return arrays;
}

TextResult<void> weigh_record_batch(const arrow_ipc::RecordBatch& batch,
                                    std::span<const ArrowField> fields,
                                    const RecordBatchBuffers& buffers, ByteBudget& weighed) {
  BatchCursor cursor(batch, buffers, nullptr, weighed, CursorMode::Weigh);
  BatchReader reader(cursor);
  const auto rows = static_cast<std::size_t>(batch.length());
  for (const ArrowField& field : fields) {
    TRY(reader.read(field, rows, all_rows(rows)));
    cursor.release_decompressed();
  }
  return {};
}

}  // namespace velmoran
