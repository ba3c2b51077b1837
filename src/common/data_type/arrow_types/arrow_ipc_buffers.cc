/*
 * Turns the buffer list of a record batch into byte spans of its body. Each buffer is checked to
 * lie within the body. In a compressed batch, each buffer's prefix is read and the uncompressed
 * size it announces is taken from the budget before anything is decompressed. The sum of those
 * sizes then bounds how many rows the batch may announce.
 */
#include "common/data_type/arrow_types/arrow_ipc_internal.h"

namespace velmoran {
namespace {

namespace fb = arrow_ipc;
using Bytes = std::span<const std::uint8_t>;

TextResult<Bytes> stored_bytes(const fb::Buffer& buffer, Bytes body, std::size_t index) {
  const std::int64_t offset = buffer.offset();
  const std::int64_t length = buffer.length();
  // The length is compared with what remains after the offset, not with offset plus length, so the
  // check cannot overflow. For example, offset 8 and length 16 in a body of 20 fail, since 16 >
  // 12.
  if (offset < 0 || length < 0 || static_cast<std::uint64_t>(offset) > body.size() ||
      static_cast<std::uint64_t>(length) > body.size() - static_cast<std::uint64_t>(offset)) {
    return TextFailure::failure("buffer {} at {} of {} bytes lies outside the body of {} bytes",
                                index, offset, length, body.size());
  }
  return body.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// A buffer of a compressed batch with its prefix read and its size taken from the budget.
TextResult<PrefixedArrowBuffer> announced_buffer(Bytes stored, ByteBudget& budget) {
  TRY_ASSIGN(const PrefixedArrowBuffer buffer, read_arrow_buffer_prefix(stored));
  // A failed take is reported with the announced size, so a file past the budget is refused at its
  // first oversized buffer.
  if (TextResult<void> taken = budget.take(buffer.uncompressed_size); !taken.ok()) {
    return TextFailure::failure("a buffer announces {} uncompressed bytes, {}",
                                buffer.uncompressed_size, taken.error().text());
  }
  return buffer;
}

}  // namespace

TextResult<RecordBatchBuffers> record_batch_buffers(const fb::RecordBatch& batch, Bytes body,
                                                    ByteBudget& budget,
                                                    ArrowMemoryAccount& account) {
  RecordBatchBuffers buffers(&account);
  const bool compressed = batch.compression() != nullptr;
  if (compressed) {
    TRY_ASSIGN(buffers.codec, arrow_codec(static_cast<int>(batch.compression()->codec())));
  }
  const std::size_t count = batch.buffers() == nullptr ? 0 : batch.buffers()->size();
  buffers.buffers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    TRY_ASSIGN(const Bytes stored,
               stored_bytes(copied_element<fb::Buffer>(*batch.buffers(), i), body, i));
    // An uncompressed buffer is kept as stored, with its stored size counted as uncompressed.
    TextResult<PrefixedArrowBuffer> buffer =
        compressed ? announced_buffer(stored, budget)
                   : PrefixedArrowBuffer{stored, stored.size(), false};
    if (!buffer.ok()) return TextFailure::failure("buffer {}: {}", i, buffer.error().text());
    buffers.uncompressed_total += buffer->uncompressed_size;
    buffers.buffers.push_back(*buffer);
  }
  // A negative row count fails here too, as do more rows than the buffers' total uncompressed
  // bytes allow.
  if (batch.length() < 0 || static_cast<std::uint64_t>(batch.length()) > buffers.max_elements()) {
    return TextFailure::failure(
        "a record batch announces {} rows, more than its {} bytes of buffers can hold",
        batch.length(), buffers.uncompressed_total);
  }
  return buffers;
}

}  // namespace velmoran
