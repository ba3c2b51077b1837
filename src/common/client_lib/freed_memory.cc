#include "common/client_lib/freed_memory.h"

#include <malloc.h>

namespace velmoran {

void keep_freed_memory_for_the_next_batch() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kFreedMemoryKept));
}

// The trim threshold alone keeps far more: the many small blocks of a batch's cells are freed
// into the allocator's fast bins, which it merges, and measures against the threshold, only
// when a large block is freed; and a block still in use above them keeps the heap from
// shrinking. malloc_trim merges them and hands back their pages wherever they lie. The free
// memory it counts stays counted after that, so a later batch trims again: a walk over a few
// free blocks, and the pages that batch used faulted in anew.
void give_back_freed_memory() {
  if (mallinfo2().fordblks > kFreedMemoryKept) malloc_trim(0);
}

}  // namespace velmoran
