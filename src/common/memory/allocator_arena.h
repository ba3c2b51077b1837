// Which of the allocator's arenas the threads of the client allocate from.
#pragma once

namespace velmoran {

// Makes every thread allocate from the allocator's one main arena; called once at start,
// before any thread starts. Left alone, the allocator gives each thread that allocates an arena
// of its own and reserves 64 MiB of address space for it: gRPC's threads, which allocate a few
// KiB each, would take hundreds of MiB, and under an address-space limit that is what the next
// thread or batch no longer finds. The client decodes and prints on one thread, so nothing waits
// on the one arena.
void allocate_from_one_arena();

}  // namespace velmoran
