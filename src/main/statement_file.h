// The file named by --file.
#pragma once

#include <string>

#include "common/text/text_failure.h"

namespace velmoran {

// The whole content of the file at `path`, which must be valid UTF-8 (a byte-order mark at its
// start is kept, as it is no white space); else a text saying why it could not be read.
TextResult<std::string> read_statement_file(const std::string& path);

}  // namespace velmoran
