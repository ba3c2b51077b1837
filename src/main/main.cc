// The process entry of velmoran-client.
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "common/error/immediate_stop.h"
#include "main/program_entry.h"
#include "main/standard_streams.h"

namespace {

void claim_before_libraries(int, char**, char**) { velmoran::claim_closed_standard_streams(); }

// The pre-initialisation array of the executable runs before the initialisers of the shared
// libraries, which already open descriptors of their own.
[[gnu::section(".preinit_array"),
  gnu::used]] void (*claim_standard_streams)(int, char**, char**) = &claim_before_libraries;

}  // namespace

int main(int argc, char** argv) {
  const velmoran::MissingStandardStreams missing = velmoran::reopen_missing_standard_streams();
  // A closed output pipe must fail a write, not kill the process before its exit status.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string_view> command_line(argv, argv + argc);
  try {
    return velmoran::run_program(command_line, missing);
  } catch (const velmoran::ImmediateStop& stop) {
    // Unwinding to here has released what was open (a session's channel closes unsent).
    velmoran::write_to_standard_error(stop.message() + "\n");
    return velmoran::kImmediateStopExitStatus;
  }
}
