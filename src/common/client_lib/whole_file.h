// Reading a file whole, for the configuration file and the statement file.
#pragma once

#include <string>

#include "common/text/result.h"

namespace velmoran {

// The bytes of the file at `path`, or the errno value of the failed open or read (a folder
// opens but fails to read); ENOMEM when the bytes do not fit in the memory left.
Result<std::string, int> read_whole_file(const std::string& path);

}  // namespace velmoran
