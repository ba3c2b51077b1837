// How much of the memory a batch frees the allocator keeps for the next batch.
#pragma once

#include <cstddef>

namespace velmoran {

// The freed memory kept for reuse between batches.
inline constexpr std::size_t kFreedMemoryKept = std::size_t{64} << 20;

// Fixes the allocator's limits, once at start: left to adapt, it would hand the top of the
// heap back after every batch and fault it in again for the next one.
void keep_freed_memory_for_the_next_batch();

// The allocator's free bytes as the batch loop last looked: after it last gave memory back,
// or fewer, once freed memory was taken into use again.
struct FreedMemoryMark {
  std::size_t free_bytes = 0;
};

// The allocator's free bytes now, from which a statement's batches start.
FreedMemoryMark freed_memory_mark();

// Gives the freed memory back to the system when the allocator's free bytes grew by more than
// kFreedMemoryKept since `mark`, as after a batch far larger than the next, and moves `mark`.
void give_back_freed_memory(FreedMemoryMark& mark);

}  // namespace velmoran
