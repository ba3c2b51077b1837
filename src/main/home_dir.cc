#include "main/home_dir.h"

#include <fmt/format.h>

#include <cstdlib>
#include <iterator>

#include "common/error/immediate_stop.h"
#include "common/text/debug_escape.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

// The value between quotes, with every byte that is not part of a character as \xNN, so the
// message shows what the variable really holds.
std::string raw_value_text(std::string_view value) {
  std::string out = "\"";
  while (!value.empty()) {
    const DecodedChar decoded = decode_utf8(value);
    const std::string_view taken = value.substr(0, decoded.length);
    if (is_valid_utf8(taken)) {
      append_debug_escaped(out, taken);
    } else {
      for (const char byte : taken) {
        fmt::format_to(std::back_inserter(out), "\\x{:02X}", static_cast<unsigned char>(byte));
      }
    }
    value.remove_prefix(decoded.length);
  }
  return out + "\"";
}

}  // namespace

Result<std::string, std::string> home_dir_from_variable(const char* home_value) {
  if (home_value == nullptr) return fail(std::string("no home directory: HOME is not set"));
  const std::string_view value(home_value);
  if (!is_valid_utf8(value)) {
    return fail("no home directory: HOME is not valid text: " + raw_value_text(value));
  }
  return std::string(value);
}

std::string home_dir_for_history() {
  Result<std::string, std::string> home = home_dir_from_variable(std::getenv("HOME"));
  if (!home.ok()) throw ImmediateStop(home.error());
  return std::move(home).value();
}

std::string history_file_path(std::string_view home_dir) {
  return std::string(home_dir) + "/.velmoran.history";
}

}  // namespace velmoran
