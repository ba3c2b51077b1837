// The walk of the IPC reader over the nodes and buffers of one record batch: each buffer
// weighed against what its column needs and decompressed as far as its column reaches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/data_type/arrow_types/arrow_ipc_internal.h"

namespace velmoran {

// One node of a record batch. Some writers leave the null count unknown (-1): the validity
// bitmap, when there is one, then tells.
struct ArrowNode {
  std::size_t length = 0;
  std::optional<std::size_t> null_count;
};

// The bytes of a buffer that a column keeps: at most two ranges, ascending and apart (the
// offsets of a node's kept rows, and its last offset, which its data buffer is weighed against).
struct ArrowReach {
  std::array<ByteRange, 2> ranges{};
  std::size_t count = 0;

  static ArrowReach of(ByteRange range) { return {{range}, 1}; }
  static ArrowReach of(ByteRange first, ByteRange second) { return {{first, second}, 2}; }
};

// A buffer as its column reaches it: the bytes of each range of its reach, cut to the buffer,
// and what the whole buffer holds, which the column's checks weigh.
struct ReachedBuffer {
  std::array<std::span<const std::uint8_t>, 2> pieces{};
  std::uint64_t size = 0;
  bool compressed = false;
};

// Walks the nodes and buffers of one record batch in the order of the fields, depth first,
// as the format lays them out.
class BatchCursor {
 public:
  BatchCursor(const arrow_ipc::RecordBatch& batch, const RecordBatchBuffers& buffers,
              ByteBudget& kept_budget)
      : batch_(batch),
        buffers_(buffers),
        max_length_(buffers.max_elements()),
        kept_budget_(kept_budget) {}

  TextResult<ArrowNode> next_node(std::string_view column);

  // The next buffer, for the `role` buffer of `column`, which needs `needed` bytes (views'
  // data buffers need no size: their views need not refer to all of them), as far as `reach`
  // goes. A compressed one that announces more than needed, past the padding to 64 bytes, is
  // refused before it is decompressed; so is one whose reach passes what is left of the
  // budget of kept bytes. Only the reach of a compressed buffer is kept.
  TextResult<ReachedBuffer> next_buffer(std::string_view column, std::string_view role,
                                        std::optional<std::uint64_t> needed, ArrowReach reach);

  // The next variadic buffer count (views), in the order of the view fields.
  TextResult<std::size_t> next_variadic_count(std::string_view column);

  // Lets go of the buffers decompressed so far: the arrays read hold copies.
  void release_decompressed() { decompressed_.clear(); }

  // The bytes of `piece` to keep: the buffer decompressed last when it is that piece, handed
  // over whole, so that a column keeps it instead of a second copy; otherwise a copy.
  std::vector<std::uint8_t> owned(std::span<const std::uint8_t> piece);

  // What the views of `column` copy out of compressed buffers, taken from the budget of kept
  // bytes: they are held beside the buffers' reach, which the budget has counted.
  TextResult<void> take_copies(std::uint64_t bytes, std::string_view column);

  // A buffer that no column took needs nothing, so a compressed one may announce nothing.
  TextResult<void> check_untaken_buffers() const;

  // What the buffers taken so far keep, compressed or not, bounds the rows that are real, as
  // what they announce does before anything is read.
  TextResult<void> check_rows_kept(std::uint64_t rows) const;

 private:
  const arrow_ipc::RecordBatch& batch_;
  const RecordBatchBuffers& buffers_;
  std::uint64_t max_length_;
  ByteBudget& kept_budget_;
  std::uint64_t kept_bytes_ = 0;
  flatbuffers::uoffset_t next_node_ = 0;
  std::size_t next_buffer_ = 0;
  flatbuffers::uoffset_t next_variadic_ = 0;
  // Moving a vector keeps its bytes in place, so spans into these stay valid as it grows.
  std::vector<std::vector<std::uint8_t>> decompressed_;
};

}  // namespace velmoran
