// What the allocation functions do where an allocation fails and no step of ours can be told:
// inside gRPC's own calls (LibraryAllocations), and on threads that are not the client's own
// (gRPC's), whose frames cannot unwind. A careful allocator gives back the reserve it put
// aside at start and tries once more; past that, the process ends with one line that says why,
// as a failed run does.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmoran {

// Put aside at start, and given back once: room for gRPC to reach the end of a call it has
// begun (a cancelled answer, a failed status) where memory ran out under it.
inline constexpr std::size_t kMemoryReserveBytes = std::size_t{16} << 20;

// The line of that end, and its status: the one of every failed run.
inline constexpr std::string_view kLibraryOutOfMemoryLine =
    "error: not enough memory: the gRPC library cannot go on\n";
inline constexpr int kLibraryOutOfMemoryStatus = 1;

// Maps the reserve, once at start, before gRPC starts. Mapped, not allocated, so that giving
// it back frees address space under an address-space limit and commit charge where the system
// refuses to overcommit; it is never touched, so it is never resident. Without it (the mapping
// refused), a failure goes straight to the retry.
void put_memory_reserve_aside();

// Gives the reserve back to the system, the first time only; safe on any thread, at once.
void give_back_memory_reserve() noexcept;

// Writes the line and ends the process at once: what is left cannot be trusted to run, and
// neither can the allocator, so the line needs no memory and nothing else runs.
[[noreturn]] void end_for_want_of_library_memory() noexcept;

}  // namespace velmoran
