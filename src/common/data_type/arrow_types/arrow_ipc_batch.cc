#include <optional>
#include <utility>

#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "common/data_type/arrow_types/arrow_ipc_internal.h"
#include "common/data_type/arrow_types/arrow_little_endian.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

namespace fb = arrow_ipc;
using Bytes = std::span<const std::uint8_t>;
using ArrayResult = TextResult<ArrowArray>;

constexpr std::size_t kViewBytes = 16;
constexpr std::size_t kInlineViewBytes = 12;

// One node of a record batch. Some writers leave the null count unknown (-1): the validity
// bitmap, when there is one, then tells.
struct Node {
  std::size_t length = 0;
  std::optional<std::size_t> null_count;
};

// Walks the nodes and buffers of one record batch in the order of the fields, depth first,
// as the format lays them out.
class BatchCursor {
 public:
  BatchCursor(const fb::RecordBatch& batch, const RecordBatchBuffers& buffers)
      : batch_(batch), buffers_(buffers), max_length_(buffers.max_elements()) {}

  TextResult<Node> next_node(std::string_view column) {
    const auto* nodes = batch_.nodes();
    if (nodes == nullptr || next_node_ >= nodes->size()) {
      return TextFailure::failure("the record batch has no field node left for column {}", column);
    }
    const auto node = copied_element<fb::FieldNode>(*nodes, next_node_++);
    if (node.length() < 0 || static_cast<std::uint64_t>(node.length()) > max_length_) {
      return TextFailure::failure(
          "column {} has a node of {} elements, more than its batch can hold", column,
          node.length());
    }
    if (node.null_count() < -1 || node.null_count() > node.length()) {
      return TextFailure::failure("column {} counts {} nulls in {} elements", column,
                                  node.null_count(), node.length());
    }
    Node read{static_cast<std::size_t>(node.length()), std::nullopt};
    if (node.null_count() >= 0) read.null_count = static_cast<std::size_t>(node.null_count());
    return read;
  }

  // The next buffer, for the `role` buffer of `column`, which needs `needed` bytes. A
  // compressed one that announces more, past the padding to 64 bytes, is refused before it
  // is decompressed.
  TextResult<Bytes> next_buffer(std::string_view column, std::string_view role,
                                std::uint64_t needed) {
    TRY(check_buffer_left(column));
    const PrefixedArrowBuffer& buffer = buffers_.buffers[next_buffer_];
    const std::uint64_t allowed = (needed + kBufferPadding - 1) / kBufferPadding * kBufferPadding;
    if (buffer.compressed && buffer.uncompressed_size > allowed) {
      return TextFailure::failure(
          "the {} buffer of column {} announces {} uncompressed bytes, at most {} are needed", role,
          column, buffer.uncompressed_size, allowed);
    }
    return take_buffer();
  }

  // The next buffer, which the column may fill to any size: the data of views, which need
  // not refer to all of it. The budget alone bounds it.
  TextResult<Bytes> next_unbounded_buffer(std::string_view column) {
    TRY(check_buffer_left(column));
    return take_buffer();
  }

  // The next variadic buffer count (views), in the order of the view fields.
  TextResult<std::size_t> next_variadic_count(std::string_view column) {
    const auto* counts = batch_.variadic_buffer_counts();
    if (counts == nullptr || next_variadic_ >= counts->size()) {
      return TextFailure::failure("the record batch has no variadic buffer count for column {}",
                                  column);
    }
    const auto count = copied_element<std::int64_t>(*counts, next_variadic_++);
    if (count < 0 || static_cast<std::uint64_t>(count) > buffers_.buffers.size() - next_buffer_) {
      return TextFailure::failure(
          "column {} announces {} data buffers, more than the batch has left", column, count);
    }
    return static_cast<std::size_t>(count);
  }

  // Lets go of the buffers decompressed so far: the arrays read hold copies.
  void release_decompressed() { decompressed_.clear(); }

  // The bytes behind `view` when they are the buffer decompressed last, handed over whole, so
  // that a column of fixed-width values keeps them instead of a second copy; nothing for a
  // buffer read in place from the file.
  std::optional<std::vector<std::uint8_t>> take_decompressed(Bytes view) {
    if (decompressed_.empty() || decompressed_.back().data() != view.data()) return std::nullopt;
    std::vector<std::uint8_t> bytes = std::move(decompressed_.back());
    decompressed_.pop_back();
    return bytes;
  }

  // A buffer that no column took needs nothing, so a compressed one may announce nothing.
  TextResult<void> check_untaken_buffers() const {
    for (std::size_t i = next_buffer_; i < buffers_.buffers.size(); ++i) {
      const PrefixedArrowBuffer& buffer = buffers_.buffers[i];
      if (buffer.compressed && buffer.uncompressed_size > 0) {
        return TextFailure::failure(
            "buffer {} belongs to no column and announces {} uncompressed bytes", i,
            buffer.uncompressed_size);
      }
    }
    return {};
  }

 private:
  static constexpr std::uint64_t kBufferPadding = 64;

  TextResult<void> check_buffer_left(std::string_view column) const {
    if (next_buffer_ >= buffers_.buffers.size()) {
      return TextFailure::failure("the record batch has no buffer left for column {}", column);
    }
    return {};
  }

  TextResult<Bytes> take_buffer() {
    const std::size_t index = next_buffer_++;
    const PrefixedArrowBuffer& buffer = buffers_.buffers[index];
    if (!buffer.compressed) return buffer.bytes;
    TextResult<std::vector<std::uint8_t>> plain = decompress_arrow_buffer(buffers_.codec, buffer);
    if (!plain.ok()) return TextFailure::failure("buffer {}: {}", index, plain.error().text());
    decompressed_.push_back(std::move(plain).value());
    return Bytes(decompressed_.back());
  }

  const fb::RecordBatch& batch_;
  const RecordBatchBuffers& buffers_;
  std::uint64_t max_length_;
  flatbuffers::uoffset_t next_node_ = 0;
  std::size_t next_buffer_ = 0;
  flatbuffers::uoffset_t next_variadic_ = 0;
  // Moving a vector keeps its bytes in place, so spans into these stay valid as it grows.
  std::vector<std::vector<std::uint8_t>> decompressed_;
};

std::size_t bitmap_bytes(std::size_t bits) { return (bits + 7) / 8; }

Failure<TextFailure> too_short(std::string_view column, std::string_view what, std::size_t size,
                               std::size_t needed) {
  return TextFailure::failure("the {} buffer of column {} holds {} bytes, {} are needed", what,
                              column, size, needed);
}

TextResult<void> read_validity(Bytes bitmap, const Node& node, std::string_view column,
                               ArrowArray& array) {
  if (node.null_count == 0) return {};
  const std::size_t needed = bitmap_bytes(node.length);
  if (!node.null_count && bitmap.size() < needed) return {};
  if (bitmap.size() < needed) return too_short(column, "validity", bitmap.size(), needed);
  array.valid.resize(node.length);
  std::size_t nulls = 0;
  for (std::size_t i = 0; i < node.length; ++i) {
    array.valid[i] = static_cast<std::uint8_t>((bitmap[i / 8] >> (i % 8)) & 1);
    if (array.valid[i] == 0) ++nulls;
  }
  if (!node.null_count && nulls == 0) array.valid.clear();
  if (node.null_count && nulls != *node.null_count) {
    return TextFailure::failure("column {} counts {} nulls, its validity bitmap {}", column,
                                *node.null_count, nulls);
  }
  return {};
}

TextResult<void> check_fixed(Bytes values, const Node& node, std::size_t width,
                             std::string_view column) {
  if (values.size() / width < node.length) {
    return too_short(column, "value", values.size(), node.length * width);
  }
  return {};
}

TextResult<void> read_bits(Bytes bits, const Node& node, std::string_view column,
                           ArrowArray& array) {
  const std::size_t needed = bitmap_bytes(node.length);
  if (bits.size() < needed) return too_short(column, "value", bits.size(), needed);
  array.values.resize(node.length);
  for (std::size_t i = 0; i < node.length; ++i) {
    array.values[i] = static_cast<std::uint8_t>((bits[i / 8] >> (i % 8)) & 1);
  }
  return {};
}

template <typename Offset>
TextResult<void> check_offset_count(Bytes buffer, const Node& node, std::string_view column) {
  if (node.length > 0 && buffer.size() / sizeof(Offset) < node.length + 1) {
    return too_short(column, "offset", buffer.size(), (node.length + 1) * sizeof(Offset));
  }
  return {};
}

// The last of a node's offsets, not yet checked against the others: what its data buffer
// needs. A negative one needs nothing, and reading the offsets refuses it.
template <typename Offset>
TextResult<std::uint64_t> last_offset(Bytes buffer, const Node& node, std::string_view column) {
  TRY(check_offset_count<Offset>(buffer, node, column));
  if (node.length == 0) return std::uint64_t{0};
  const Offset last = load_little_endian<Offset>(buffer.data() + node.length * sizeof(Offset));
  return last < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(last);
}

// Offsets of 32 or 64 bits, ascending, ending at or before `limit`; kept as they are.
template <typename Offset>
TextResult<void> read_offsets(Bytes buffer, const Node& node, std::uint64_t limit,
                              std::string_view column, ArrowArray& array) {
  TRY(check_offset_count<Offset>(buffer, node, column));
  if (node.length == 0) return {};
  array.offsets.resize(node.length + 1);
  std::uint64_t previous = 0;
  for (std::size_t i = 0; i <= node.length; ++i) {
    const Offset offset = load_little_endian<Offset>(buffer.data() + i * sizeof(Offset));
    if (offset < 0 || static_cast<std::uint64_t>(offset) < previous ||
        static_cast<std::uint64_t>(offset) > limit) {
      return TextFailure::failure("offset {} of column {} is {}, outside {} to {}", i, column,
                                  offset, previous, limit);
    }
    previous = static_cast<std::uint64_t>(offset);
    array.offsets[i] = previous;
  }
  return {};
}

// Brings offsets to start at 0 by dropping the data before the first one and after the last.
void rebase_data(Bytes data, ArrowArray& array) {
  if (array.offsets.empty()) return;
  const std::uint64_t first = array.offsets.front();
  for (std::uint64_t& offset : array.offsets) offset -= first;
  array.data.assign(data.begin() + static_cast<std::ptrdiff_t>(first),
                    data.begin() + static_cast<std::ptrdiff_t>(first + array.offsets.back()));
}

TextResult<void> check_utf8(const ArrowArray& array, std::string_view column) {
  for (std::size_t i = 0; i < array.length; ++i) {
    if (!array.is_null(i) && !is_valid_utf8(array.bytes_at(i))) {
      return TextFailure::failure("element {} of column {} is not valid UTF-8", i, column);
    }
  }
  return {};
}

class BatchReader {
 public:
  explicit BatchReader(BatchCursor& cursor) : cursor_(cursor) {}

  // Recursion follows the field tree, whose depth the schema reader bounds. Columns and
  // struct fields have the length of their batch or struct; list items any.
  ArrayResult read(const ArrowField& field, std::optional<std::size_t> expected_length) {
    const std::string_view column = field.name;
    TRY_ASSIGN(const Node node, cursor_.next_node(column));
    if (expected_length && node.length != *expected_length) {
      return TextFailure::failure("column {} has {} elements, its {}{}", column, node.length,
                                  (depth_ == 0 ? "record batch " : "struct "), *expected_length);
    }
    ArrowArray array;
    array.type = field.type;
    array.length = node.length;
    const ArrowTypeId id = field.type.id;
    if (id == ArrowTypeId::Null) return array;
    TRY_ASSIGN(const Bytes validity,
               cursor_.next_buffer(column, "validity", bitmap_bytes(node.length)));
    TRY(read_validity(validity, node, column, array));
    ++depth_;
    TextResult<void> contents = read_contents(field, node, array);
    --depth_;
    if (!contents.ok()) return fail(std::move(contents).error());
    return array;
  }

 private:
  // A decompressed buffer is about as large as the column's values: the column takes the
  // buffer itself rather than a copy, so that the peak holds one of them, not both.
  void keep_values(Bytes values, ArrowArray& array) {
    std::optional<std::vector<std::uint8_t>> owned = cursor_.take_decompressed(values);
    if (!owned) {
      array.values.assign(values.begin(), values.end());
      return;
    }
    owned->resize(values.size());
    array.values = std::move(*owned);
  }

  TextResult<void> read_contents(const ArrowField& field, const Node& node, ArrowArray& array) {
    const std::string_view column = field.name;
    const ArrowTypeId id = field.type.id;
    if (const std::size_t width = arrow_fixed_width(id); width > 0) {
      TRY_ASSIGN(const Bytes values, cursor_.next_buffer(column, "value", node.length * width));
      TRY(check_fixed(values, node, width, column));
      keep_values(values.first(node.length * width), array);
      return {};
    }
    switch (id) {
      case ArrowTypeId::Boolean: {
        TRY_ASSIGN(const Bytes bits,
                   cursor_.next_buffer(column, "value", bitmap_bytes(node.length)));
        return read_bits(bits, node, column, array);
      }
      case ArrowTypeId::Utf8:
      case ArrowTypeId::Binary:
        return read_offset_bytes<std::int32_t>(column, node, array);
      case ArrowTypeId::LargeUtf8:
      case ArrowTypeId::LargeBinary:
        return read_offset_bytes<std::int64_t>(column, node, array);
      case ArrowTypeId::Utf8View:
      case ArrowTypeId::BinaryView:
        return read_views(column, node, array);
      case ArrowTypeId::List:
        return read_list<std::int32_t>(field, node, array);
      case ArrowTypeId::LargeList:
        return read_list<std::int64_t>(field, node, array);
      case ArrowTypeId::FixedSizeList:
        return read_fixed_size_list(field, node, array);
      case ArrowTypeId::Struct:
        return read_struct(field, node, array);
      default:
        return TextFailure::failure("column {} has an unreadable type", column);
    }
  }

  template <typename Offset>
  TextResult<Bytes> next_offset_buffer(std::string_view column, const Node& node) {
    return cursor_.next_buffer(column, "offset", (node.length + 1) * sizeof(Offset));
  }

  template <typename Offset>
  TextResult<void> read_offset_bytes(std::string_view column, const Node& node, ArrowArray& array) {
    TRY_ASSIGN(const Bytes offsets, next_offset_buffer<Offset>(column, node));
    TRY_ASSIGN(const std::uint64_t last, last_offset<Offset>(offsets, node, column));
    TRY_ASSIGN(const Bytes data, cursor_.next_buffer(column, "data", last));
    TRY(read_offsets<Offset>(offsets, node, data.size(), column, array));
    rebase_data(data, array);
    if (is_arrow_string(array.type.id)) TRY(check_utf8(array, column));
    return {};
  }

  // Views of 16 bytes: a length, then the bytes themselves when they fit in 12, otherwise a
  // prefix, the index of a data buffer and the offset in it. The bytes are copied out, so
  // a column may not refer to more bytes than the batch's buffers hold all together.
  TextResult<void> read_views(std::string_view column, const Node& node, ArrowArray& array) {
    TRY_ASSIGN(const Bytes views, cursor_.next_buffer(column, "view", node.length * kViewBytes));
    TRY_ASSIGN(const std::size_t count, cursor_.next_variadic_count(column));
    std::vector<Bytes> data;
    std::size_t data_bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
      TRY_ASSIGN(const Bytes buffer, cursor_.next_unbounded_buffer(column));
      data.push_back(buffer);
      data_bytes += buffer.size();
    }
    if (views.size() / kViewBytes < node.length) {
      return too_short(column, "view", views.size(), node.length * kViewBytes);
    }
    const std::size_t copy_limit = data_bytes + node.length * kInlineViewBytes;
    array.offsets.assign(node.length == 0 ? 0 : node.length + 1, 0);
    for (std::size_t i = 0; i < node.length; ++i) {
      if (!array.is_null(i)) {
        TRY_ASSIGN(const Bytes bytes,
                   view_bytes(views.subspan(i * kViewBytes, kViewBytes), data, column));
        if (bytes.size() > copy_limit - array.data.size()) {
          return TextFailure::failure(
              "the views of column {} refer to more bytes than its buffers hold", column);
        }
        array.data.insert(array.data.end(), bytes.begin(), bytes.end());
      }
      array.offsets[i + 1] = array.data.size();
    }
    if (is_arrow_string(array.type.id)) TRY(check_utf8(array, column));
    return {};
  }

  static TextResult<Bytes> view_bytes(Bytes view, const std::vector<Bytes>& data,
                                      std::string_view column) {
    const std::int32_t length = load_little_endian<std::int32_t>(view.data());
    if (length < 0) {
      return TextFailure::failure("a view of column {} has a negative length", column);
    }
    const auto size = static_cast<std::size_t>(length);
    if (size <= kInlineViewBytes) return view.subspan(4, size);
    const std::int32_t index = load_little_endian<std::int32_t>(view.data() + 8);
    const std::int32_t offset = load_little_endian<std::int32_t>(view.data() + 12);
    if (index < 0 || static_cast<std::size_t>(index) >= data.size() || offset < 0 ||
        static_cast<std::size_t>(offset) > data[static_cast<std::size_t>(index)].size() ||
        size > data[static_cast<std::size_t>(index)].size() - static_cast<std::size_t>(offset)) {
      return TextFailure::failure("a view of column {} lies outside its data buffers", column);
    }
    return data[static_cast<std::size_t>(index)].subspan(static_cast<std::size_t>(offset), size);
  }

  template <typename Offset>
  TextResult<void> read_list(const ArrowField& field, const Node& node, ArrowArray& array) {
    TRY_ASSIGN(const Bytes offsets, next_offset_buffer<Offset>(field.name, node));
    TRY_ASSIGN(ArrowArray items, read(field.type.children[0], std::nullopt));
    TRY(read_offsets<Offset>(offsets, node, items.length, field.name, array));
    if (array.offsets.empty()) {
      array.children.push_back(empty_arrow_array(field.type.children[0].type));
      return {};
    }
    const std::uint64_t first = array.offsets.front();
    const std::uint64_t last = array.offsets.back();
    if (first != 0 || last != items.length) {
      items =
          slice_arrow_array(items, static_cast<std::size_t>(first), static_cast<std::size_t>(last));
      for (std::uint64_t& offset : array.offsets) offset -= first;
    }
    array.children.push_back(std::move(items));
    return {};
  }

  TextResult<void> read_fixed_size_list(const ArrowField& field, const Node& node,
                                        ArrowArray& array) {
    TRY_ASSIGN(ArrowArray items, read(field.type.children[0], std::nullopt));
    const auto size = static_cast<std::size_t>(field.type.list_size);
    if (size != 0 && items.length / size < node.length) {
      return TextFailure::failure("the items of column {} are {}, fewer than {} lists of {}",
                                  field.name, items.length, node.length, size);
    }
    if (items.length != node.length * size) items = slice_arrow_array(items, 0, node.length * size);
    array.children.push_back(std::move(items));
    return {};
  }

  TextResult<void> read_struct(const ArrowField& field, const Node& node, ArrowArray& array) {
    for (const ArrowField& child : field.type.children) {
      TRY_ASSIGN(ArrowArray child_array, read(child, node.length));
      array.children.push_back(std::move(child_array));
    }
    return {};
  }

  BatchCursor& cursor_;
  std::size_t depth_ = 0;
};

}  // namespace

TextResult<std::vector<ArrowArray>> arrays_from_record_batch(const fb::RecordBatch& batch,
                                                             std::span<const ArrowField> fields,
                                                             const RecordBatchBuffers& buffers) {
  BatchCursor cursor(batch, buffers);
  BatchReader reader(cursor);
  std::vector<ArrowArray> arrays;
  for (const ArrowField& field : fields) {
    TRY_ASSIGN(ArrowArray array, reader.read(field, static_cast<std::size_t>(batch.length())));
    arrays.push_back(std::move(array));
    cursor.release_decompressed();
  }
  TRY(cursor.check_untaken_buffers());
  return arrays;
}

}  // namespace velmoran
