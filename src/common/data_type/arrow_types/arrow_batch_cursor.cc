#include <algorithm>
#include <utility>
#include <vector>

#include "common/data_type/arrow_types/arrow_batch_cursor_internal.h"

namespace velmoran {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t kBufferPadding = 64;

// What a compressed buffer may announce for `needed` bytes: writers pad buffers to 64.
std::uint64_t padded(std::uint64_t needed) {
  return (needed + kBufferPadding - 1) / kBufferPadding * kBufferPadding;
}

// The ranges cut to a buffer of `size` bytes, the empty ones dropped.
std::vector<ByteRange> cut_to_size(std::vector<ByteRange> ranges, std::uint64_t size) {
  std::erase_if(ranges, [&](ByteRange& range) {
    range.end = std::min(range.end, size);
    range.begin = std::min(range.begin, range.end);
    return range.size() == 0;
  });
  return ranges;
}

std::uint64_t total_size(const std::vector<ByteRange>& ranges) {
  std::uint64_t total = 0;
  for (const ByteRange& range : ranges) total += range.size();
  return total;
}

// A buffer stored raw, its kept ranges in place: nothing copied.
ReachedBuffer reached_in_place(const PrefixedArrowBuffer& buffer, std::vector<ByteRange> ranges) {
  ReachedBuffer reached{std::move(ranges), {}, buffer.uncompressed_size, false};
  for (const ByteRange& range : reached.ranges) {
    reached.pieces.push_back(buffer.bytes.subspan(static_cast<std::size_t>(range.begin),
                                                  static_cast<std::size_t>(range.size())));
  }
  return reached;
}

}  // namespace

TextResult<ArrowNode> BatchCursor::next_node(std::string_view column) {
  const auto* nodes = batch_.nodes();
  if (nodes == nullptr || next_node_ >= nodes->size()) {
    return TextFailure::failure("the record batch has no field node left for column {}", column);
  }
  const auto node = copied_element<arrow_ipc::FieldNode>(*nodes, next_node_++);
  if (node.length() < 0 || static_cast<std::uint64_t>(node.length()) > max_length_) {
    return TextFailure::failure("column {} has a node of {} elements, more than its batch can hold",
                                column, node.length());
  }
  if (node.null_count() < -1 || node.null_count() > node.length()) {
    return TextFailure::failure("column {} counts {} nulls in {} elements", column,
                                node.null_count(), node.length());
  }
  ArrowNode read{static_cast<std::size_t>(node.length()), std::nullopt};
  if (node.null_count() >= 0) read.null_count = static_cast<std::size_t>(node.null_count());
  return read;
}

std::optional<std::size_t> BatchCursor::next_node_length() const {
  const auto* nodes = batch_.nodes();
  if (nodes == nullptr || next_node_ >= nodes->size()) return std::nullopt;
  const std::int64_t length = copied_element<arrow_ipc::FieldNode>(*nodes, next_node_).length();
  if (length < 0) return std::nullopt;
  return static_cast<std::size_t>(length);
}

std::optional<std::uint64_t> BatchCursor::next_buffer_size(std::size_t ahead) const {
  if (ahead >= buffers_.buffers.size() - std::min(next_buffer_, buffers_.buffers.size())) {
    return std::nullopt;
  }
  return buffers_.buffers[next_buffer_ + ahead].uncompressed_size;
}

TextResult<ReachedBuffer> BatchCursor::next_buffer(std::string_view column, std::string_view role,
                                                   std::optional<std::uint64_t> needed,
                                                   std::vector<ByteRange> keep, std::uint64_t held,
                                                   BufferWatch* watch) {
  if (next_buffer_ >= buffers_.buffers.size()) {
    return TextFailure::failure("the record batch has no buffer left for column {}", column);
  }
  const std::size_t index = next_buffer_++;
  const PrefixedArrowBuffer& buffer = buffers_.buffers[index];
  if (needed && buffer.compressed && buffer.uncompressed_size > padded(*needed)) {
    return TextFailure::failure(
        "the {} buffer of column {} announces {} uncompressed bytes, at most {} are needed", role,
        column, buffer.uncompressed_size, padded(*needed));
  }
  keep = cut_to_size(std::move(keep), buffer.uncompressed_size);
  const std::uint64_t kept = total_size(keep) + held;
  kept_bytes_ += kept;
  if (buffer.compressed) {
    if (TextResult<void> taken = kept_budget_.take(kept); !taken.ok()) {
      return TextFailure::failure("the {} buffer of column {} keeps {} bytes, {}", role, column,
                                  kept, taken.error().text());
    }
  }
  if (weighing()) keep.clear();
  if (!buffer.compressed) {
    if (watch != nullptr) watch->see(buffer.bytes);
    return reached_in_place(buffer, std::move(keep));
  }
  if (weighing() && watch == nullptr) return ReachedBuffer{{}, {}, buffer.uncompressed_size, true};
  TextResult<std::vector<std::uint8_t>> plain =
      decompress_arrow_buffer(buffers_.codec, buffer, keep, watch);
  if (!plain.ok()) return TextFailure::failure("buffer {}: {}", index, plain.error().text());
  decompressed_.push_back(std::move(plain).value());
  ReachedBuffer reached{std::move(keep), {}, buffer.uncompressed_size, true};
  Bytes rest(decompressed_.back());
  for (const ByteRange& range : reached.ranges) {
    reached.pieces.push_back(rest.first(static_cast<std::size_t>(range.size())));
    rest = rest.subspan(reached.pieces.back().size());
  }
  return reached;
}

TextResult<std::size_t> BatchCursor::next_variadic_count(std::string_view column) {
  const auto* counts = batch_.variadic_buffer_counts();
  if (counts == nullptr || next_variadic_ >= counts->size()) {
    return TextFailure::failure("the record batch has no variadic buffer count for column {}",
                                column);
  }
  const auto count = copied_element<std::int64_t>(*counts, next_variadic_++);
  if (count < 0 || static_cast<std::uint64_t>(count) > buffers_.buffers.size() - next_buffer_) {
    return TextFailure::failure("column {} announces {} data buffers, more than the batch has left",
                                column, count);
  }
  return static_cast<std::size_t>(count);
}

ArrowBytes BatchCursor::column_bytes(const ReachedBuffer& buffer) {
  if (!buffer.compressed && buffer.pieces.size() == 1) return ArrowBytes(file_, buffer.pieces[0]);
  const std::uint64_t size = total_size(buffer.ranges);
  if (buffer.compressed && !buffer.pieces.empty() && !decompressed_.empty() &&
      decompressed_.back().data() == buffer.pieces.front().data() &&
      decompressed_.back().size() == size) {
    std::vector<std::uint8_t> bytes = std::move(decompressed_.back());
    decompressed_.pop_back();
    return bytes;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  for (const Bytes piece : buffer.pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

TextResult<void> BatchCursor::take_copies(std::uint64_t bytes, std::string_view column) {
  if (TextResult<void> taken = kept_budget_.take(bytes); !taken.ok()) {
    return TextFailure::failure(
        "the views of column {} copy {} bytes out of compressed buffers, {}", column, bytes,
        taken.error().text());
  }
  return {};
}

TextResult<void> BatchCursor::check_untaken_buffers() const {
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

TextResult<void> BatchCursor::check_rows_kept(std::uint64_t rows) const {
  if (rows > kept_bytes_ * 8 + kRowsWithoutBodyBytes) {
    return TextFailure::failure(
        "a record batch announces {} rows, more than the {} bytes its buffers keep can hold", rows,
        kept_bytes_);
  }
  return {};
}

}  // namespace velmoran
