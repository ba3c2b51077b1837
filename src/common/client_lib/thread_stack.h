// The stack of the threads the client starts, its own and gRPC's.
#pragma once

#include <cstddef>

namespace velmoran {

// The stack of every thread started with the default attributes: 8 MiB, what glibc gives
// under the usual `ulimit -s`, which gRPC's threads are tested with and the client's figures
// under an address-space limit were measured at. Those threads only wait on gRPC or run its
// own work; the recursive decoders and printing run on the main thread, whose stack is the
// process's own and still follows `ulimit -s`.
inline constexpr std::size_t kThreadStackBytes = std::size_t{8} << 20;

// Gives the threads started from now on kThreadStackBytes of stack; called once at start,
// before any thread starts. Left alone, glibc gives each the stack limit itself: under
// `ulimit -s 65536` gRPC's dozen threads would reserve 64 MiB of address space each, and a
// result of a few rows would no longer print under an address-space limit of 600,000 KiB.
// Where it fails, threads keep glibc's default.
void give_threads_their_own_stack();

}  // namespace velmoran
