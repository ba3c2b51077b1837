/*
 * Finds the password value through the option parser's own reading of the command line and
 * overwrites it in argv. The value is located by its address, not by its text, so an equal string
 * elsewhere, such as a -q argument, stays as it is.
 */
#include "main/password_argument.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/client_lib/startup_args.h"

namespace velmoran {

void hide_password_argument(std::span<char*> argv) {
  const std::vector<std::string_view> command_line(argv.begin(), argv.end());
  const std::optional<std::string_view> password = password_in_command_line(command_line);
  if (!password || password->empty()) return;
  // Pointers into different elements only compare through std::less.
  const std::less<const char*> before;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string_view argument = command_line[i];
    const char* end = argument.data() + argument.size();
    // Skips each argument whose bytes do not hold the start of the password's view.
    if (before(password->data(), argument.data()) || before(end, password->data())) continue;
    char* first = argv[i] + (password->data() - argument.data());
    std::fill(first, first + password->size(), 'x');
    return;
  }
}

}  // namespace velmoran
