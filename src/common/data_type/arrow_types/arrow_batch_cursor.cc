/*
 * Walks one record batch's field nodes, buffers and variadic buffer counts in the order the
 * columns read them, each call checking what it hands out against the batch and advancing that
 * kind's own index. next_buffer charges the kept budget, decompresses a compressed buffer into
 * decompressed_ and returns the part kept. column_bytes then turns that kept buffer into a
 * column's bytes: it takes the last decompressed block, views the file for one raw range, or
 * gathers several ranges. kept_bytes_ and the most rows recorded by note_rows feed
 * check_rows_kept, and with check_untaken_buffers it checks the batch as a whole.
 */
#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/data_type/arrow_types/arrow_batch_cursor_internal.h"

namespace velmoran {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t kBufferPadding = 64;

// What the bytes kept of a buffer in `role` are, for a refusal of the account to name.
std::string_view kept_kind(std::string_view role) {
  if (role == "validity") return "the validity";
  if (role == "value") return "the values";
  if (role == "offset") return "the offsets";
  if (role == "view") return "the views";
  return "the data";
}

// What a compressed buffer may announce for `needed` bytes: writers pad buffers to 64.
std::uint64_t padded(std::uint64_t needed) {
  // Rounds up to a multiple of 64: 100 needed gives (163 / 64) * 64 = 128, and 0 gives 0.
  return (needed + kBufferPadding - 1) / kBufferPadding * kBufferPadding;
}

}  // namespace

TextResult<ArrowNode> BatchCursor::next_node(std::string_view column) {
  const auto* nodes = batch_.nodes();
  if (nodes == nullptr || next_node_ >= nodes->size()) {
    return TextFailure::failure("the record batch has no field node left for column {}", column);
  }
  const auto node = copied_element<arrow_ipc::FieldNode>(*nodes, next_node_++);
  // A negative length is refused before any cast, so the size_t conversions below only see values
  // from 0 to max_length_.
  if (node.length() < 0 || static_cast<std::uint64_t>(node.length()) > max_length_) {
    return TextFailure::failure("column {} has a node of {} elements, more than its batch can hold",
                                column, node.length());
  }
  // A null count of -1 is let through as an unknown count, which leaves null_count empty.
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
  // Peeks without advancing next_node_; an absent or negative length gives nullopt rather than a
  // failure, since next_node reports those.
  const std::int64_t length = copied_element<arrow_ipc::FieldNode>(*nodes, next_node_).length();
  if (length < 0) return std::nullopt;
  return static_cast<std::size_t>(length);
}

std::optional<std::uint64_t> BatchCursor::next_buffer_size(std::size_t ahead) const {
  // The min keeps the subtraction from wrapping if next_buffer_ ever passes the buffer count;
  // ahead 0 is the buffer the next call to next_buffer takes.
  if (ahead >= buffers_.buffers.size() - std::min(next_buffer_, buffers_.buffers.size())) {
    return std::nullopt;
  }
  return buffers_.buffers[next_buffer_ + ahead].uncompressed_size;
}

TextResult<KeptBuffer> BatchCursor::next_buffer(std::string_view column, std::string_view role,
                                                std::optional<std::uint64_t> needed,
                                                KeptRanges keep, std::uint64_t held,
                                                BufferWatch* watch) {
  if (next_buffer_ >= buffers_.buffers.size()) {
    return TextFailure::failure("the record batch has no buffer left for column {}", column);
  }
  const std::size_t index = next_buffer_++;
  const PrefixedArrowBuffer& buffer = buffers_.buffers[index];
  // Only a compressed buffer's announced size is checked against the need, so a decompression
  // can't be asked to produce more than the column can use.
  if (needed && buffer.compressed && buffer.uncompressed_size > padded(*needed)) {
    return TextFailure::failure(
        "the {} buffer of column {} announces {} uncompressed bytes, at most {} are needed", role,
        column, buffer.uncompressed_size, padded(*needed));
  }
  KeptBuffer kept{keep, buffer.bytes, buffer.uncompressed_size, buffer.compressed,
                  keep.extent(buffer.uncompressed_size)};
  // kept_bytes_ counts every kept byte, raw or compressed, because check_rows_kept bounds the rows
  // by it.
  kept_bytes_ += kept.kept.bytes + held;
  // What a raw buffer keeps stays in the answer, read in place; what is held beside it counts.
  const std::uint64_t taken = (buffer.compressed ? kept.kept.bytes : 0) + held;
  if (TextResult<void> left = kept_budget_.take(taken); !left.ok()) {
    return TextFailure::failure("the {} buffer of column {} keeps {} bytes, {}", role, column,
                                taken, left.error().text());
  }
  // While weighing, the budget and byte counts are still charged, but the buffer hands out no
  // ranges and no bytes.
  if (weighing())
    kept = KeptBuffer{KeptRanges::none(), {}, buffer.uncompressed_size, buffer.compressed, {}};
  if (!buffer.compressed) {
    if (watch != nullptr) watch->see(buffer.bytes);
    return kept;
  }
  // While weighing with a watch, a compressed buffer is still decompressed so the watch sees its
  // plain bytes.
  if (weighing() && watch == nullptr) return kept;
  const ArrowAccountScope step(account_, {kept_kind(role), column});
  KeptRanges::Cursor ranges(kept.ranges, kept.size);
  TextResult<BlockVector<std::uint8_t>> plain =
      decompress_arrow_buffer(buffers_.codec, buffer, ranges, kept.kept.bytes, account_, watch);
  if (!plain.ok()) return TextFailure::failure("buffer {}: {}", index, plain.error().text());
  // kept.bytes points into the block now at the back of decompressed_, which column_bytes takes
  // over when it is still last, and release drops.
  decompressed_.push_back(std::move(plain).value());
  kept.bytes = decompressed_.back();
  return kept;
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

void BatchCursor::release(const KeptBuffer& buffer) {
  std::erase_if(decompressed_, [&](const BlockVector<std::uint8_t>& bytes) {
    return !bytes.empty() && bytes.data() == buffer.bytes.data();
  });
}

TextResult<ArrowBytes> BatchCursor::column_bytes(const KeptBuffer& buffer,
                                                 std::string_view column) {
  if (buffer.compressed) {
    // Only the block at the back is moved out; a kept buffer whose block is further back is copied
    // instead.
    if (!decompressed_.empty() && !buffer.bytes.empty() &&
        decompressed_.back().data() == buffer.bytes.data()) {
      BlockVector<std::uint8_t> bytes = std::move(decompressed_.back());
      decompressed_.pop_back();
      return ArrowBytes(std::move(bytes));
    }
    const ArrowAccountScope step(account_, {"the bytes copied", column});
    BlockVector<std::uint8_t> bytes(&account_);
    bytes.append(buffer.bytes);
    return ArrowBytes(std::move(bytes));
  }
  // A raw buffer kept as one range is shown in place as a view that holds file_, so no bytes are
  // copied or charged.
  if (buffer.kept.ranges == 1) {
    KeptRanges::Cursor ranges(buffer.ranges, buffer.size);
    const ByteRange range = ranges.next().value();
    return ArrowBytes(file_, buffer.bytes.subspan(static_cast<std::size_t>(range.begin),
                                                  static_cast<std::size_t>(range.size())));
  }
  BlockVector<std::uint8_t> bytes(&account_);
  TRY(gather(buffer, column, bytes, buffer.kept.bytes));
  return ArrowBytes(std::move(bytes));
}

TextResult<void> BatchCursor::gather(const KeptBuffer& buffer, std::string_view column,
                                     BlockVector<std::uint8_t>& bytes, std::uint64_t room) {
  // The gathered copy is charged to the budget before reserving, so an over-budget copy fails
  // without allocating.
  TRY(take_held(buffer.kept.bytes, {"the bytes gathered for", column, "take"}));
  const ArrowAccountScope step(account_, {"the bytes gathered", column});
  // Reserving the caller's room when larger lets several gathers append into one block without
  // regrowing.
  bytes.reserve(static_cast<std::size_t>(std::max(room, bytes.size() + buffer.kept.bytes)));
  KeptRanges::Cursor ranges(buffer.ranges, buffer.size);
  while (const std::optional<ByteRange> range = ranges.next()) {
    bytes.append(buffer.bytes.subspan(static_cast<std::size_t>(range->begin),
                                      static_cast<std::size_t>(range->size())));
  }
  return {};
}

TextResult<void> BatchCursor::take_held(std::uint64_t bytes, HeldBytes held) {
  if (TextResult<void> left = kept_budget_.take(bytes); !left.ok()) {
    return TextFailure::failure("{} column {} {} {} bytes, {}", held.what, held.column, held.verb,
                                bytes, left.error().text());
  }
  return {};
}

void BatchCursor::note_rows(std::size_t rows, std::string_view column) {
  // Keeps the first column to reach the largest count; a later column with as many rows doesn't
  // replace it.
  if (rows <= most_rows_) return;
  most_rows_ = rows;
  most_rows_column_ = column;
}

TextResult<void> BatchCursor::check_untaken_buffers() const {
  for (std::size_t i = next_buffer_; i < buffers_.buffers.size(); ++i) {
    const PrefixedArrowBuffer& buffer = buffers_.buffers[i];
    // Leftover raw buffers and empty compressed ones are allowed; only a compressed one announcing
    // bytes is refused, as nothing would read it.
    if (buffer.compressed && buffer.uncompressed_size > 0) {
      return TextFailure::failure(
          "buffer {} belongs to no column and announces {} uncompressed bytes", i,
          buffer.uncompressed_size);
    }
  }
  return {};
}

TextResult<void> BatchCursor::check_rows_kept(std::uint64_t rows) const {
  // Each kept byte can cover at most eight rows, as with one validity bit a row, so 100 kept bytes
  // allow 800 rows plus kRowsWithoutBodyBytes.
  const std::uint64_t most = kept_bytes_ * 8 + kRowsWithoutBodyBytes;
  if (rows > most) {
    return TextFailure::failure(
        "a record batch announces {} rows, more than the {} bytes its buffers keep can hold", rows,
        kept_bytes_);
  }
  if (most_rows_ > most) {
    return TextFailure::failure(
        "column {} keeps {} elements, more than the {} bytes the buffers of its record batch "
        "keep can hold",
        most_rows_column_, most_rows_, kept_bytes_);
  }
  return {};
}

}  // namespace velmoran
