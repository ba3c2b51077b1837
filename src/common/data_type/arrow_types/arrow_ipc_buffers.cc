#include "common/data_type/arrow_types/arrow_ipc_internal.h"

namespace velmoran {
namespace {

namespace fb = arrow_ipc;
using Bytes = std::span<const std::uint8_t>;

Result<Bytes, std::string> stored_bytes(const fb::Buffer& buffer, Bytes body, std::size_t index) {
  const std::int64_t offset = buffer.offset();
  const std::int64_t length = buffer.length();
  if (offset < 0 || length < 0 || static_cast<std::uint64_t>(offset) > body.size() ||
      static_cast<std::uint64_t>(length) > body.size() - static_cast<std::uint64_t>(offset)) {
    return fail("buffer " + std::to_string(index) + " at " + std::to_string(offset) + " of " +
                std::to_string(length) + " bytes lies outside the body of " +
                std::to_string(body.size()) + " bytes");
  }
  return body.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// A buffer of a compressed batch with its prefix read and its size taken from the budget.
Result<PrefixedArrowBuffer, std::string> announced_buffer(Bytes stored,
                                                          DecompressionBudget& budget) {
  TRY_ASSIGN(const PrefixedArrowBuffer buffer, read_arrow_buffer_prefix(stored));
  TRY(budget.take(buffer.uncompressed_size));
  return buffer;
}

}  // namespace

Result<RecordBatchBuffers, std::string> record_batch_buffers(const fb::RecordBatch& batch,
                                                             Bytes body,
                                                             DecompressionBudget& budget) {
  RecordBatchBuffers buffers;
  const bool compressed = batch.compression() != nullptr;
  if (compressed) {
    TRY_ASSIGN(buffers.codec, arrow_codec(static_cast<int>(batch.compression()->codec())));
  }
  const std::size_t count = batch.buffers() == nullptr ? 0 : batch.buffers()->size();
  buffers.buffers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    TRY_ASSIGN(const Bytes stored,
               stored_bytes(copied_element<fb::Buffer>(*batch.buffers(), i), body, i));
    Result<PrefixedArrowBuffer, std::string> buffer =
        compressed ? announced_buffer(stored, budget)
                   : PrefixedArrowBuffer{stored, stored.size(), false};
    if (!buffer.ok()) return fail("buffer " + std::to_string(i) + ": " + buffer.error());
    buffers.uncompressed_total += buffer->uncompressed_size;
    buffers.buffers.push_back(*buffer);
  }
  if (batch.length() < 0 || static_cast<std::uint64_t>(batch.length()) > buffers.max_elements()) {
    return fail("a record batch announces " + std::to_string(batch.length()) +
                " rows, more than its " + std::to_string(buffers.uncompressed_total) +
                " bytes of buffers can hold");
  }
  return buffers;
}

}  // namespace velmoran
