/*
 * Counts a validity bitmap and checks an offsets buffer as decompression hands them out in pieces
 * of any size, so that the result does not depend on where the pieces are cut. Whole 64-bit words
 * and single bytes go through one bit counter, and an offset split across pieces is joined before
 * it is checked.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include "common/data_type/arrow_types/arrow_buffer_watches_internal.h"
#include "common/data_type/arrow_types/arrow_little_endian.h"

namespace velmoran {

void ValidityWatch::see(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  // Whole words within the length, counted at once.
  for (; i + 8 <= bytes.size() && seen_ + 64 <= length_; i += 8) {
    see_bits(load_little_endian<std::uint64_t>(bytes.data() + i), 64);
  }
  // A byte counts fewer than 8 bits only when the length ends inside it, which ends the loop.
  for (; i < bytes.size() && seen_ < length_; ++i) {
    see_bits(bytes[i], std::min<std::size_t>(8, length_ - seen_));
  }
}

void ValidityWatch::see_bits(std::uint64_t word, std::size_t bits) {
  // Shifting a 64-bit one by 64 is undefined, so the full mask is given directly.
  const auto below = [](std::size_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  };
  const std::uint64_t in_length = word & below(bits);
  valid_ += static_cast<std::size_t>(std::popcount(in_length));
  // For example, with seen_ 64, bound 70 and byte 0x81, the mask keeps 6 bits, counted is 1, and
  // the last valid row is 64 + 63 - 63 = 64.
  const std::uint64_t counted = in_length & below(bound_ > seen_ ? bound_ - seen_ : 0);
  if (counted != 0) last_valid_ = seen_ + 63 - static_cast<std::size_t>(std::countl_zero(counted));
  seen_ += bits;
}

template <typename Offset>
void OffsetsWatch<Offset>::see(std::span<const std::uint8_t> bytes) {
  if (partial_size_ > 0 && index_ < count_) {
    const std::size_t taken = std::min(bytes.size(), sizeof(Offset) - partial_size_);
    std::memcpy(partial_ + partial_size_, bytes.data(), taken);
    partial_size_ += taken;
    bytes = bytes.subspan(taken);
    if (partial_size_ < sizeof(Offset)) return;
    partial_size_ = 0;
    check(load_little_endian<Offset>(partial_));
  }
  while (bytes.size() >= sizeof(Offset) && index_ < count_ && !failed_) {
    check(load_little_endian<Offset>(bytes.data()));
    bytes = bytes.subspan(sizeof(Offset));
  }
  if (index_ < count_ && !failed_ && !bytes.empty()) {
    std::memcpy(partial_, bytes.data(), bytes.size());
    partial_size_ = bytes.size();
  }
}

template <typename Offset>
void OffsetsWatch<Offset>::check(Offset offset) {
  if (failed_) return;
  // The negative test comes first, before the cast would make the offset huge.
  if (offset < 0 || static_cast<std::uint64_t>(offset) < previous_ ||
      static_cast<std::uint64_t>(offset) > limit_) {
    // index_ and previous_ stay at the last offset that passed, which result() gives as the lower
    // bound.
    failed_ = offset;
    failed_index_ = index_;
    return;
  }
  previous_ = static_cast<std::uint64_t>(offset);
  ++index_;
}

template <typename Offset>
TextResult<void> OffsetsWatch<Offset>::result(std::string_view column) const {
  if (!failed_) return {};
  return TextFailure::failure("offset {} of column {} is {}, outside {} to {}", failed_index_,
                              column, *failed_, previous_, limit_);
}

template class OffsetsWatch<std::int32_t>;
template class OffsetsWatch<std::int64_t>;

}  // namespace velmoran
