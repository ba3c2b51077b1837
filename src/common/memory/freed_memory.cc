#include "common/memory/freed_memory.h"

#include <malloc.h>

#include <algorithm>

namespace velmoran {

void keep_freed_memory_for_the_next_batch() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kFreedMemoryKept));
}

FreedMemoryMark freed_memory_mark() { return {mallinfo2().fordblks}; }

// The trim threshold alone keeps far more: the many small blocks of a batch's cells are freed
// into the allocator's fast bins, which it merges, and measures against the threshold, only
// when a large block is freed; and a block still in use above them keeps the heap from
// shrinking. malloc_trim merges them and hands back their pages wherever they lie. The free
// memory it counts stays counted after that, as the pages it handed back are still the heap's
// free blocks; so it runs again only once that count has grown past what is kept: a trim is a
// walk over every free block, and the pages that a batch used faulted in anew.
// (A caller that keeps nothing gives back whatever is free: one walk.)
void give_back_freed_memory(FreedMemoryMark& mark, std::size_t kept) {
  const std::size_t free_bytes = mallinfo2().fordblks;
  if (free_bytes > mark.free_bytes + kept) {
    malloc_trim(0);
    mark = freed_memory_mark();
  } else {
    mark.free_bytes = std::min(mark.free_bytes, free_bytes);
  }
}

}  // namespace velmoran
