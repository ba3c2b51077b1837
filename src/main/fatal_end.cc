#include "main/fatal_end.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "common/memory/memory_reserve.h"
#include "main/program_entry.h"

// AddressSanitizer handles SIGSEGV and SIGBUS itself, with the report that says where. GCC
// tells it by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORAN_SANITIZER_OWNS_FAULTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORAN_SANITIZER_OWNS_FAULTS 1
#endif
#endif
#ifndef VELMORAN_SANITIZER_OWNS_FAULTS
#define VELMORAN_SANITIZER_OWNS_FAULTS 0
#endif

namespace velmoran {
namespace {

// gRPC aborts where its own allocation finds no memory, which sets ENOMEM just before, and
// where one of its checks fails (its messages are discarded, grpc_channel.cc); so do abseil's
// and the allocator's checks, and the client's own.
constexpr std::string_view kFailedCheckLine =
    "error: aborted: a check failed inside the client or the gRPC library\n";
constexpr std::string_view kTerminateLine =
    "error: terminated: a failure reached a step that cannot report it\n";
constexpr std::string_view kSegmentationFaultLine =
    "error: crashed (SIGSEGV): an invalid memory access, or no memory left to grow the stack\n";
constexpr std::string_view kBusErrorLine =
    "error: crashed (SIGBUS): memory that could not be read or written\n";

// No mapping is ever this low (the kernel's least address for one): an access there is through
// a null pointer.
constexpr std::uintptr_t kNullAccessBelow = std::uintptr_t{64} << 10;

// Enough for the handler's one write and _exit, whatever the processor saves on a signal.
constexpr std::size_t kSignalStackBytes = std::size_t{64} << 10;

[[noreturn]] void end_with(std::string_view line) noexcept {
  (void)!write(STDERR_FILENO, line.data(), line.size());
  _exit(kRunErrorExitStatus);
}

// An allocation that failed (errno still ENOMEM) just before the end: an abort, or an access
// through the null pointer it returned to code that does not check (some of gRPC's C parts).
bool for_want_of_memory(int signal, const siginfo_t& info, int error) {
  if (error != ENOMEM) return false;
  if (signal == SIGABRT) return true;
  return reinterpret_cast<std::uintptr_t>(info.si_addr) < kNullAccessBelow;
}

void on_fatal_signal(int signal, siginfo_t* info, void*) {
  const int error = errno;
  if (for_want_of_memory(signal, *info, error)) end_for_want_of_library_memory();
  if (signal == SIGABRT) end_with(kFailedCheckLine);
  end_with(signal == SIGBUS ? kBusErrorLine : kSegmentationFaultLine);
}

[[noreturn]] void on_terminate() { end_with(kTerminateLine); }

void handle(int signal, int flags) {
  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | flags;
  sigaction(signal, &action, nullptr);
}

// The main thread's, the one whose stack grows as it is used; the threads of gRPC have
// stacks of a fixed size, mapped when they start.
void run_faults_on_a_stack_of_their_own() {
  // Static: the stack must be there, and mapped, when memory has run out.
  alignas(16) static char stack[kSignalStackBytes];
  stack_t own{};
  own.ss_sp = stack;
  own.ss_size = sizeof stack;
  // Where it is refused, the handlers run on the stack that faulted, which serves any fault
  // but an overflow.
  (void)sigaltstack(&own, nullptr);
  handle(SIGSEGV, SA_ONSTACK);
  handle(SIGBUS, SA_ONSTACK);
}

}  // namespace

void give_fatal_ends_their_line() {
  std::set_terminate(on_terminate);
  handle(SIGABRT, 0);
  if constexpr (!VELMORAN_SANITIZER_OWNS_FAULTS) run_faults_on_a_stack_of_their_own();
}

}  // namespace velmoran
