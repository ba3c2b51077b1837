// Where the history file lives: the home directory, which is HOME on this platform.
#pragma once

#include <string>
#include <string_view>

#include "common/text/result.h"

namespace velmoran {

// The home directory from the value of HOME (null when unset); fails with the message of the
// immediate stop when it is unset or not valid UTF-8.
Result<std::string, std::string> home_dir_from_variable(const char* home_value);

// The home directory of the running process; throws ImmediateStop when there is none.
std::string home_dir_for_history();

// `home_dir` followed by "/.velmoran.history", nothing removed from its end first.
std::string history_file_path(std::string_view home_dir);

}  // namespace velmoran
