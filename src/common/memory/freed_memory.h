// What the allocator keeps of the memory the client frees, and the one place that gives the
// rest back to the system: the batch loop after each batch and once a large answer has
// arrived, and the Arrow reader's account before it maps its first large block.
#pragma once

#include <cstddef>

namespace velmoran {

// The freed memory kept for reuse between batches.
inline constexpr std::size_t kFreedMemoryKept = std::size_t{64} << 20;

// Fixes the allocator's limits, once at start: left to adapt, it would hand the top of the
// heap back after every batch and fault it in again for the next one. Chunks of 32 MiB and
// more are mapped apart; smaller ones come from the heap.
void keep_freed_memory_for_the_next_batch();

// The allocator's free bytes as a caller last looked: after it last gave memory back, or
// fewer, once freed memory was taken into use again; none where it has not looked.
struct FreedMemoryMark {
  std::size_t free_bytes = 0;
};

// The allocator's free bytes now, from which a statement's batches start.
FreedMemoryMark freed_memory_mark();

// The one rule by which freed memory goes back to the system: once the allocator's free bytes
// have grown by more than `kept` since `mark`, as after a batch far larger than the next, they
// are given back and `mark` moves to what is free after; otherwise `mark` follows them down.
// The batch loop keeps kFreedMemoryKept for the next batch; the Arrow reader's account keeps
// none before its first large block, whose mapped pages would never reuse the heap's.
void give_back_freed_memory(FreedMemoryMark& mark, std::size_t kept = kFreedMemoryKept);

}  // namespace velmoran
