// The rows of a node that a column keeps, and the bytes of a buffer that they keep: what the
// IPC reader asks a buffer to keep is worked out here. A buffer's kept bytes are handed out
// range by range as they are needed (`KeptRanges`), never listed, since a buffer whose rows
// lie apart keeps millions of ranges, and a list of them would cost more than their bytes.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/arrow_types/arrow_buffer_codec.h"

namespace velmoran {

// The rows of a node that its column keeps, ascending and apart, one after the other in the
// array read: all rows of a column or of a struct's field; of a list's items, those of the
// rows that keep their items. Their memory is the reader's account's.
using RowRanges = std::pmr::vector<RowRange>;

// What a list of ranges costs the reader beside the bytes they keep.
inline constexpr std::uint64_t kRangeBytes = sizeof(RowRange);

inline std::size_t row_count(std::span<const RowRange> rows) {
  std::size_t count = 0;
  for (const RowRange& range : rows) count += range.size();
  return count;
}

// What the offsets of the kept rows hold, widened to 8 bytes.
inline std::uint64_t widened_offsets_bytes(std::span<const RowRange> rows) {
  return rows.empty() ? 0 : (row_count(rows) + 1) * sizeof(std::uint64_t);
}

// Adds `range` after the ranges before it (none begins later), joined to the last when they
// touch; an empty one adds nothing.
template <typename Ranges, typename Range>
void add_range(Ranges& ranges, Range range) {
  if (range.size() == 0) return;
  if (!ranges.empty() && range.begin <= ranges.back().end) {
    ranges.back().end = std::max(ranges.back().end, range.end);
    return;
  }
  ranges.push_back(range);
}

// Cuts `rows` to a node of `length` rows, in place.
inline void cut_to(RowRanges& rows, std::size_t length) {
  std::erase_if(rows, [&](RowRange& range) {
    range.end = std::min(range.end, length);
    range.begin = std::min(range.begin, range.end);
    return range.size() == 0;
  });
}

// The product, or the largest size when it has none: a range past every buffer, cut to one.
inline std::uint64_t saturated_product(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

inline std::size_t bitmap_bytes(std::size_t bits) { return bits / 8 + (bits % 8 != 0); }

// A source of ranges made for one walk, from the memory of a resource (the reader's account).
struct MadeSourceDelete {
  std::pmr::memory_resource* resource = nullptr;
  void* block = nullptr;
  std::size_t bytes = 0;
  std::size_t alignment = 0;

  void operator()(RangeSource* source) const {
    source->~RangeSource();
    resource->deallocate(block, bytes, alignment);
  }
};
using MadeSource = std::unique_ptr<RangeSource, MadeSourceDelete>;

template <typename Source, typename... Args>
MadeSource make_source(std::pmr::memory_resource* resource, Args&&... args) {
  Source* source = std::pmr::polymorphic_allocator<Source>(resource).template new_object<Source>(
      std::forward<Args>(args)...);
  return MadeSource(source, {resource, source, sizeof(Source), alignof(Source)});
}

// The bytes that a buffer keeps of some rows (of the first `first` of them): `width` bytes a
// row and `after` bytes more past each range (an offsets buffer's closing offset), or the
// bitmap bytes that hold their bits; or bytes listed by the caller, or made by a `Maker`.
// Ranges that touch are joined, and all are cut to the buffer. A plain value over rows it
// does not own: the rows outlive it.
class KeptRanges {
 public:
  static KeptRanges of_rows(std::span<const RowRange> rows, std::uint64_t width,
                            std::uint64_t after = 0, std::size_t first = SIZE_MAX) {
    KeptRanges ranges(rows, width, after, {});
    ranges.first_ = first;
    return ranges;
  }
  static KeptRanges of_bits(std::span<const RowRange> rows) { return KeptRanges(rows, 0, 0, {}); }
  // `listed` in the order of their beginnings; those that touch or overlap are joined.
  static KeptRanges listed(std::span<const ByteRange> listed) {
    return KeptRanges({}, 0, 0, listed);
  }
  static KeptRanges none() { return KeptRanges({}, 0, 0, {}); }

  // What the ranges keep of a buffer of `size` bytes, and in how many ranges.
  struct Extent {
    std::uint64_t bytes = 0;
    std::uint64_t ranges = 0;
  };

  // Ranges that `maker` works out afresh for each walk over them, within the buffer, and whose
  // extent it knows without a walk.
  class Maker {
   public:
    virtual MadeSource start() const = 0;
    virtual Extent extent() const = 0;

   protected:
    ~Maker() = default;
  };
  static KeptRanges made_by(const Maker& maker) {
    KeptRanges ranges({}, 0, 0, {});
    ranges.maker_ = &maker;
    return ranges;
  }

  // Hands the ranges out one after the other, cut to a buffer of `size` bytes.
  class Cursor final : public RangeSource {
   public:
    Cursor(const KeptRanges& ranges, std::uint64_t size)
        : ranges_(ranges),
          size_(size),
          made_(ranges.maker_ == nullptr ? nullptr : ranges.maker_->start()) {}
    std::optional<ByteRange> next() override;

   private:
    std::optional<ByteRange> pull();
    std::optional<ByteRange> next_uncut();

    const KeptRanges& ranges_;
    std::uint64_t size_;
    MadeSource made_;
    std::size_t index_ = 0;
    std::size_t rows_taken_ = 0;
    std::optional<ByteRange> ahead_;
  };

  Extent extent(std::uint64_t size) const;

 private:
  KeptRanges(std::span<const RowRange> rows, std::uint64_t width, std::uint64_t after,
             std::span<const ByteRange> listed)
      : rows_(rows), width_(width), after_(after), listed_(listed) {}

  std::size_t count() const { return listed_.empty() ? rows_.size() : listed_.size(); }
  ByteRange bytes_of(RowRange rows) const;

  std::span<const RowRange> rows_;
  std::uint64_t width_;  // 0: bits
  std::uint64_t after_;
  std::span<const ByteRange> listed_;
  std::size_t first_ = SIZE_MAX;
  const Maker* maker_ = nullptr;
};

// Where the kept bytes of a buffer stand, one range after the other, for positions asked in an
// order that never goes back: a cursor over the same ranges walks along with them.
class KeptWalk {
 public:
  KeptWalk(const KeptRanges& ranges, std::uint64_t size) : cursor_(ranges, size) {
    current_ = cursor_.next();
  }

  // The place among the kept bytes of the byte at `position`, which a kept range holds, and
  // which is no smaller than any asked before.
  std::uint64_t kept_at(std::uint64_t position) {
    while (current_ && position >= current_->end) {
      before_ += current_->size();
      current_ = cursor_.next();
    }
    assert(current_ && position >= current_->begin);
    return before_ + position - current_->begin;
  }

 private:
  KeptRanges::Cursor cursor_;
  std::optional<ByteRange> current_;
  std::uint64_t before_ = 0;
};

inline ByteRange KeptRanges::bytes_of(RowRange rows) const {
  if (width_ == 0) return {rows.begin / 8, bitmap_bytes(rows.end)};
  const std::uint64_t end = saturated_product(rows.end, width_);
  return {saturated_product(rows.begin, width_), end + std::min(after_, ~end)};
}

inline std::optional<ByteRange> KeptRanges::Cursor::pull() {
  if (made_) return made_->next();
  if (index_ == ranges_.count()) return std::nullopt;
  if (!ranges_.listed_.empty()) return ranges_.listed_[index_++];
  RowRange rows = ranges_.rows_[index_++];
  rows.end = rows.begin + std::min(rows.size(), ranges_.first_ - rows_taken_);
  rows_taken_ += rows.size();
  if (rows.size() == 0) {
    index_ = ranges_.count();
    return std::nullopt;
  }
  return ranges_.bytes_of(rows);
}

inline std::optional<ByteRange> KeptRanges::Cursor::next_uncut() {
  std::optional<ByteRange> joined = ahead_ ? ahead_ : pull();
  ahead_.reset();
  if (!joined) return std::nullopt;
  while (std::optional<ByteRange> following = pull()) {
    if (following->begin > joined->end) {
      ahead_ = following;
      break;
    }
    joined->end = std::max(joined->end, following->end);
  }
  return joined;
}

inline std::optional<ByteRange> KeptRanges::Cursor::next() {
  while (const std::optional<ByteRange> range = next_uncut()) {
    const ByteRange cut{std::min(range->begin, size_), std::min(range->end, size_)};
    if (cut.size() > 0) return cut;
    if (range->begin >= size_) return std::nullopt;
  }
  return std::nullopt;
}

inline KeptRanges::Extent KeptRanges::extent(std::uint64_t size) const {
  if (maker_ != nullptr) return maker_->extent();
  Extent extent;
  Cursor cursor(*this, size);
  while (const std::optional<ByteRange> range = cursor.next()) {
    extent.bytes += range->size();
    ++extent.ranges;
  }
  return extent;
}

}  // namespace velmoran
