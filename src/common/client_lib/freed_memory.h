// How much of the memory a batch frees the allocator keeps for the next batch.
#pragma once

#include <cstddef>

namespace velmoran {

// The freed memory kept for reuse between batches.
inline constexpr std::size_t kFreedMemoryKept = std::size_t{64} << 20;

// Fixes the allocator's limits, once at start: left to adapt, it would hand the top of the
// heap back after every batch and fault it in again for the next one.
void keep_freed_memory_for_the_next_batch();

// Gives the freed memory back to the system when the allocator holds more than
// kFreedMemoryKept of it, as after a batch far larger than the next.
void give_back_freed_memory();

}  // namespace velmoran
