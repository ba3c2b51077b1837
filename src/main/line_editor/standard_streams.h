// The standard descriptors 0, 1 and 2 as the process found them at start.
#pragma once

#include <string_view>

namespace velmoran {

// Which standard descriptors were closed when the process started. They are reopened on the
// null device at once, so that no socket or file of ours takes their numbers; this note is
// what is left of the fact, for the parts that must not run without a console (the shell).
struct MissingStandardStreams {
  bool input = false;
  bool output = false;
  bool error = false;

  friend bool operator==(const MissingStandardStreams&, const MissingStandardStreams&) = default;
};

// Opens the null device, close-on-exec, on each of the descriptors 0 to 2 that is closed.
// Libraries open descriptors while they are loaded, before main (gRPC keeps a wake-up
// descriptor), so main.cc runs this from the executable's pre-initialisation array, ahead of
// every library's initialiser.
void claim_closed_standard_streams();

// Notes which of the descriptors 0 to 2 were closed at start and opens the null device on each
// one that still is. A descriptor with close-on-exec set was not inherited (exec closes those),
// so it was opened by this process before main: claimed above, or taken by a library.
// Called first thing in main.
MissingStandardStreams reopen_missing_standard_streams();

// Writes `text` on the standard error stream in one call; a failure is ignored, since there
// is nowhere left to report it.
void write_to_standard_error(std::string_view text);

}  // namespace velmoran
