#include <algorithm>
#include <utility>

#include "common/data_type/arrow_types/arrow_batch_cursor_internal.h"

namespace velmoran {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t kBufferPadding = 64;

// What a compressed buffer may announce for `needed` bytes: writers pad buffers to 64.
std::uint64_t padded(std::uint64_t needed) {
  return (needed + kBufferPadding - 1) / kBufferPadding * kBufferPadding;
}

// A buffer stored raw, as far as `reach` goes: its bytes in place, nothing copied.
ReachedBuffer reached_in_place(const PrefixedArrowBuffer& buffer, const ArrowReach& reach) {
  ReachedBuffer reached{{}, buffer.uncompressed_size, false};
  for (std::size_t i = 0; i < reach.count; ++i) {
    reached.pieces[i] = buffer.bytes.subspan(static_cast<std::size_t>(reach.ranges[i].begin),
                                             static_cast<std::size_t>(reach.ranges[i].size()));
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

TextResult<ReachedBuffer> BatchCursor::next_buffer(std::string_view column, std::string_view role,
                                                   std::optional<std::uint64_t> needed,
                                                   ArrowReach reach) {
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
  std::uint64_t kept = 0;
  for (ByteRange& range : std::span(reach.ranges).first(reach.count)) {
    range.end = std::min(range.end, buffer.uncompressed_size);
    range.begin = std::min(range.begin, range.end);
    kept += range.size();
  }
  kept_bytes_ += kept;
  if (!buffer.compressed) return reached_in_place(buffer, reach);
  if (TextResult<void> taken = kept_budget_.take(kept); !taken.ok()) {
    return TextFailure::failure("the {} buffer of column {} keeps {} bytes, {}", role, column, kept,
                                taken.error().text());
  }
  TextResult<std::vector<std::uint8_t>> plain =
      decompress_arrow_buffer(buffers_.codec, buffer, std::span(reach.ranges).first(reach.count));
  if (!plain.ok()) return TextFailure::failure("buffer {}: {}", index, plain.error().text());
  decompressed_.push_back(std::move(plain).value());
  ReachedBuffer reached{{}, buffer.uncompressed_size, true};
  Bytes rest(decompressed_.back());
  for (std::size_t i = 0; i < reach.count; ++i) {
    reached.pieces[i] = rest.first(static_cast<std::size_t>(reach.ranges[i].size()));
    rest = rest.subspan(reached.pieces[i].size());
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

std::vector<std::uint8_t> BatchCursor::owned(Bytes piece) {
  if (decompressed_.empty() || decompressed_.back().data() != piece.data() ||
      decompressed_.back().size() != piece.size()) {
    return std::vector<std::uint8_t>(piece.begin(), piece.end());
  }
  std::vector<std::uint8_t> bytes = std::move(decompressed_.back());
  decompressed_.pop_back();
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
