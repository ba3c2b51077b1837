// Feeds arbitrary command lines to the option parser: the input is cut at every NUL byte into
// the arguments after the program's path. The parser gives options, help or a rejection with
// its texts, never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>
#include <vector>

#include "common/client_lib/startup_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> command_line{"velmoran-client"};
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    command_line.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  const velmoran::ArgsOutcome outcome = velmoran::parse_client_args(command_line);
  if (const auto* rejected = std::get_if<velmoran::ArgsRejected>(&outcome)) {
    if (!rejected->message.ends_with('\n') || !rejected->usage.ends_with('\n')) std::abort();
  }
  return 0;
}
