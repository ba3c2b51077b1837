// The walk of the IPC reader over the nodes and buffers of one record batch: each buffer
// weighed against what its column needs, and what its column keeps of it weighed against the
// budget, then decompressed, or, weighing, only counted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/data_type/arrow_types/arrow_ipc_internal.h"
#include "common/data_type/arrow_types/arrow_kept_ranges_internal.h"

namespace velmoran {

// One node of a record batch. Some writers leave the null count unknown (-1): the validity
// bitmap, when there is one, then tells.
struct ArrowNode {
  std::size_t length = 0;
  std::optional<std::size_t> null_count;
};

// A buffer as its column kept it: the ranges it keeps and their bytes, one range after the
// other where it was decompressed, the whole buffer in place where it is stored raw.
struct KeptBuffer {
  KeptRanges ranges = KeptRanges::none();
  std::span<const std::uint8_t> bytes;
  std::uint64_t size = 0;  // what the whole buffer holds, which the column's checks weigh
  bool compressed = false;
  KeptRanges::Extent kept;
};

// Reads the kept bytes of a buffer at positions that never go back.
class KeptReader {
 public:
  explicit KeptReader(const KeptBuffer& buffer)
      : buffer_(buffer), walk_(buffer.ranges, buffer.size) {}

  // The kept bytes [position, position + count), which lie within one kept range.
  std::span<const std::uint8_t> at(std::uint64_t position, std::size_t count) {
    if (count == 0) return {};
    const std::uint64_t at = buffer_.compressed ? walk_.kept_at(position) : position;
    return buffer_.bytes.subspan(static_cast<std::size_t>(at), count);
  }

 private:
  const KeptBuffer& buffer_;
  KeptWalk walk_;
};

// What a pass over a record batch does with its buffers: weigh what the rows that are known
// before anything is decompressed keep (streaming validity bitmaps alone, keeping nothing),
// or read them.
enum class CursorMode { Weigh, Read };

// Walks the nodes and buffers of one record batch in the order of the fields, depth first,
// as the format lays them out.
class BatchCursor {
 public:
  // `file` holds the bytes that `buffers` lie in; what is kept of them, and what the reader
  // holds beside, comes from `account`.
  BatchCursor(const arrow_ipc::RecordBatch& batch, const RecordBatchBuffers& buffers,
              std::shared_ptr<const std::string> file, ByteBudget& kept_budget,
              ArrowMemoryAccount& account, CursorMode mode)
      : batch_(batch),
        buffers_(buffers),
        file_(std::move(file)),
        max_length_(buffers.max_elements()),
        kept_budget_(kept_budget),
        account_(account),
        mode_(mode),
        decompressed_(&account) {}

  bool weighing() const { return mode_ == CursorMode::Weigh; }
  ArrowMemoryAccount& account() const { return account_; }

  TextResult<ArrowNode> next_node(std::string_view column);
  // The length of the next node, before it is taken.
  std::optional<std::size_t> next_node_length() const;
  // What the buffer `ahead` of the next one holds uncompressed, before it is taken.
  std::optional<std::uint64_t> next_buffer_size(std::size_t ahead = 0) const;

  // The next buffer, for the `role` buffer of `column`, which needs `needed` bytes (views'
  // data buffers need no size: their views need not refer to all of them), its `keep` ranges
  // kept, `held` bytes held beside them (validity and Boolean values a byte a row, offsets
  // widened). A compressed one that announces more than needed, past the padding to 64 bytes,
  // is refused before it is decompressed; so is one whose kept bytes (read in place, for a
  // buffer stored raw) and held bytes pass what is left of the budget. `watch` sees the whole
  // buffer. Weighing, nothing is kept, and only a buffer that is watched is decompressed.
  TextResult<KeptBuffer> next_buffer(std::string_view column, std::string_view role,
                                     std::optional<std::uint64_t> needed, KeptRanges keep,
                                     std::uint64_t held = 0, BufferWatch* watch = nullptr);

  // The next variadic buffer count (views), in the order of the view fields.
  TextResult<std::size_t> next_variadic_count(std::string_view column);

  // Lets go of `buffer`, or of every buffer decompressed so far, once what a column holds of
  // them is taken or copied.
  void release(const KeptBuffer& buffer);
  void release_decompressed() { decompressed_.clear(); }

  // The kept bytes of `buffer`, one range after the other, for `column` to hold: the buffer
  // decompressed last when it is that one, handed over whole, so that a column keeps it
  // instead of a second copy; a view of the file's own bytes when it is stored raw and they
  // are one range; otherwise a copy, which the raw ranges it gathers take from the budget.
  TextResult<ArrowBytes> column_bytes(const KeptBuffer& buffer, std::string_view column);
  // Appends the kept bytes of `buffer`, stored raw, to `bytes`, one range after the other, in
  // room for `room` bytes in all: a copy, which they take from the budget first.
  TextResult<void> gather(const KeptBuffer& buffer, std::string_view column,
                          BlockVector<std::uint8_t>& bytes, std::uint64_t room);

  // What a column holds beside the kept bytes of its buffers, for a refusal to name: «the
  // inline views of» column x «hold».
  struct HeldBytes {
    std::string_view what;
    std::string_view column;
    std::string_view verb;
  };
  // Takes `bytes` that a column holds beside the kept bytes of its buffers (the bytes inline
  // views hold, the ranges of items kept apart) from the budget; `held` names them for the refusal,
  // which alone spends a text on them. The budget is the early refusal of what is listed here; what
  // the reader really holds, these included, is bounded by its account.
  TextResult<void> take_held(std::uint64_t bytes, HeldBytes held);

  // A node read keeps `rows` of its elements, which the conversion may make values of.
  void note_rows(std::size_t rows, std::string_view column);

  // A buffer that no column took needs nothing, so a compressed one may announce nothing.
  TextResult<void> check_untaken_buffers() const;

  // What the buffers taken so far keep, compressed or not, bounds the rows of the batch and
  // the elements that each node keeps, as what they announce does before anything is read.
  TextResult<void> check_rows_kept(std::uint64_t rows) const;

 private:
  const arrow_ipc::RecordBatch& batch_;
  const RecordBatchBuffers& buffers_;
  std::shared_ptr<const std::string> file_;
  std::uint64_t max_length_;
  ByteBudget& kept_budget_;
  ArrowMemoryAccount& account_;
  CursorMode mode_;
  std::uint64_t kept_bytes_ = 0;
  std::size_t most_rows_ = 0;
  std::string_view most_rows_column_;  // a name of the schema, which outlives the cursor
  flatbuffers::uoffset_t next_node_ = 0;
  std::size_t next_buffer_ = 0;
  flatbuffers::uoffset_t next_variadic_ = 0;
  // Moving a block keeps its bytes in place, so spans into these stay valid as it grows.
  std::pmr::vector<BlockVector<std::uint8_t>> decompressed_;
};

}  // namespace velmoran
