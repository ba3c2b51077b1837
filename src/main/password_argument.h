// The password given on the command line, hidden from other users of the machine: `ps` and
// /proc/<pid>/cmdline show the process's own argument memory, so the value is overwritten
// there as soon as it has been read.
#pragma once

#include <span>

namespace velmoran {

// Overwrites every byte of the --password (-p) value in `argv` with 'x', where the option
// parser takes it from. The caller must have copied the command line before.
void hide_password_argument(std::span<char*> argv);

}  // namespace velmoran
