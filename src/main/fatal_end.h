// The ends of the process that no step of the client's can report: gRPC's abort (its own
// allocation failed, or a check of its own), std::terminate, and where no sanitizer owns them,
// SIGSEGV and SIGBUS (the stack could not grow under an address-space limit, or a part of gRPC
// used a null pointer that a failed allocation gave it). Each still leaves one line on stderr
// and the status of a failed run, never a bare signal; where an allocation has just failed,
// the line is the one of gRPC's allocations that find no memory (memory_reserve.h).
#pragma once

namespace velmoran {

// Installs the handlers, once, first thing in main: the client's alone, not its libraries'
// tests. Each writes a fixed line with write(2) and ends with _exit(1), both safe in a signal
// handler; SIGSEGV and SIGBUS run on a stack of their own, since the one they came from may
// be the one that could not grow.
void give_fatal_ends_their_line();

}  // namespace velmoran
