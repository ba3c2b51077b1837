// The process entry of velmoran-client.
#include <csignal>
#include <cstddef>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/client_lib/output_sink.h"
#include "common/client_lib/thread_stack.h"
#include "common/error/immediate_stop.h"
#include "common/memory/allocator_arena.h"
#include "common/memory/batch_budget.h"
#include "common/memory/freed_memory.h"
#include "common/memory/memory_reserve.h"
#include "main/fatal_end.h"
#include "main/line_editor/standard_streams.h"
#include "main/password_argument.h"
#include "main/program_entry.h"
#include "main/run_memory.h"

namespace {

void claim_before_libraries(int, char**, char**) { velmoran::claim_closed_standard_streams(); }

// The pre-initialisation array of the executable runs before the initialisers of the shared
// libraries, which already open descriptors of their own.
[[gnu::section(".preinit_array"),
  gnu::used]] void (*claim_standard_streams)(int, char**, char**) = &claim_before_libraries;

// The run reads its own copy of the command line, so that the password can leave the process's
// argument memory before anything else happens.
int run_client(int argc, char** argv, const velmoran::MissingStandardStreams& missing) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const std::vector<std::string_view> command_line(arguments.begin(), arguments.end());
  velmoran::hide_password_argument(std::span<char*>(argv, static_cast<std::size_t>(argc)));
  const velmoran::OutputSink out;
  return velmoran::run_program(command_line, missing, out);
}

}  // namespace

int main(int argc, char** argv) {
  const velmoran::MissingStandardStreams missing = velmoran::reopen_missing_standard_streams();
  velmoran::give_fatal_ends_their_line();
  // A closed output pipe must fail a write, not kill the process before its exit status.
  std::signal(SIGPIPE, SIG_IGN);
  // Before gRPC starts its threads, so that none of them reserves an arena of its own, nor a
  // stack as large as `ulimit -s`.
  velmoran::allocate_from_one_arena();
  velmoran::give_threads_their_own_stack();
  // A result is printed batch by batch, each freeing what it allocated before the next
  // arrives: fixed limits keep up to 64 MiB of freed memory for reuse, and the batch loop
  // gives back what a batch freed beyond that.
  velmoran::keep_freed_memory_for_the_next_batch();
  // Room for gRPC to end what it has begun where memory runs out inside it.
  velmoran::put_memory_reserve_aside();
  // This thread's steps are the client's, under the guards of the run and the one below.
  const velmoran::AllocationFailuresCaught caught;
  try {
    return run_client(argc, argv, missing);
  } catch (const velmoran::ImmediateStop& stop) {
    // Unwinding to here has released what was open (a session's channel closes unsent). Two
    // writes, so that the line needs no memory of its own.
    velmoran::write_to_standard_error(stop.message());
    velmoran::write_to_standard_error("\n");
    return velmoran::kImmediateStopExitStatus;
  } catch (const std::bad_alloc&) {
    // Only the copy of the command line and the output sink allocate outside the run's guard.
    velmoran::write_to_standard_error(velmoran::kUnformattedMemoryReport);
    return velmoran::kRunErrorExitStatus;
  }
}
