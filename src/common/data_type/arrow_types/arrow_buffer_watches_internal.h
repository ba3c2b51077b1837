// The checks of the IPC reader that look at a whole buffer while it streams through, kept or
// not: a validity bitmap against its null count, offsets that never descend and stay within
// their data. What is dropped of a buffer is thus checked as what is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/data_type/arrow_types/arrow_buffer_codec.h"

namespace velmoran {

// Counts the nulls among the first `length` bits of a bitmap, and finds the last valid row
// before `bound`.
class ValidityWatch final : public BufferWatch {
 public:
  ValidityWatch(std::size_t length, std::size_t bound) : length_(length), bound_(bound) {}

  void see(std::span<const std::uint8_t> bytes) override;

  // The nulls of the bits seen, which are all of them when the bitmap is long enough.
  std::size_t nulls() const { return seen_ - valid_; }
  std::optional<std::size_t> last_valid() const { return last_valid_; }

 private:
  // Counts the first `bits` (at most 64) of `word`, the next bits of the bitmap.
  void see_bits(std::uint64_t word, std::size_t bits);

  std::size_t length_;
  std::size_t bound_;
  std::size_t seen_ = 0;
  std::size_t valid_ = 0;
  std::optional<std::size_t> last_valid_;
};

// Checks the first `count` offsets of a buffer of `Offset`s: none negative, none below the one
// before it, none past `limit`; remembers the last.
template <typename Offset>
class OffsetsWatch final : public BufferWatch {
 public:
  OffsetsWatch(std::size_t count, std::uint64_t limit) : count_(count), limit_(limit) {}

  void see(std::span<const std::uint8_t> bytes) override;

  // The first offset that failed the check, named as the reader names it.
  TextResult<void> result(std::string_view column) const;
  // The last offset, when it was seen and passed; 0 otherwise.
  std::uint64_t last() const { return index_ == count_ && !failed_ ? previous_ : 0; }

 private:
  void check(Offset offset);

  std::size_t count_;
  std::uint64_t limit_;
  std::size_t index_ = 0;
  std::uint64_t previous_ = 0;
  // An offset split between two pieces of output.
  std::uint8_t partial_[sizeof(Offset)] = {};
  std::size_t partial_size_ = 0;
  std::optional<Offset> failed_;
  std::size_t failed_index_ = 0;
};

extern template class OffsetsWatch<std::int32_t>;
extern template class OffsetsWatch<std::int64_t>;

}  // namespace velmoran
