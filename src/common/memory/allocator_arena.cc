/*
 * Limits the C library allocator to a single arena through mallopt.
 */
#include "common/memory/allocator_arena.h"

#include <malloc.h>

namespace velmoran {

void allocate_from_one_arena() { mallopt(M_ARENA_MAX, 1); }

}  // namespace velmoran
