// Where the history file lives: the home directory, which is HOME on this platform, or the
// running user's entry in the password database when HOME is unset or empty.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/text/text_failure.h"

namespace velmoran {

// The home directory of the running user in the password database, or why there is none.
TextResult<std::string> password_database_home();

// The home directory from the value of HOME (null when unset) or, only when that is unset or
// empty, from `password_home`; fails with the message of the immediate stop when neither gives
// one or the one taken is not valid UTF-8.
TextResult<std::string> home_dir_from(
    const char* home_value, const std::function<TextResult<std::string>()>& password_home);

// The home directory of the running process; throws ImmediateStop when there is none.
std::string home_dir_for_history();

// `home_dir` followed by "/.velmoran.history", nothing removed from its end first.
std::string history_file_path(std::string_view home_dir);

}  // namespace velmoran
