#include "main/home_dir.h"

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "common/error/immediate_stop.h"
#include "common/text/debug_escape.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

// The value between quotes, with every byte that is not part of a character as \xNN, so the
// message shows what the path really holds.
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

// A path that is taken must be text; `source` tells where it came from.
TextResult<std::string> home_dir_text(std::string_view path, std::string_view source) {
  if (!is_valid_utf8(path)) {
    return TextFailure::failure("the home directory is not valid text: {} {}", source,
                                raw_value_text(path));
  }
  return std::string(path);
}

// Entries longer than this are taken as a broken database, not read on.
constexpr std::size_t kMaxEntryBytes = 1 << 20;

}  // namespace

TextResult<std::string> password_database_home() {
  const uid_t user = getuid();
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  passwd entry = {};
  passwd* found = nullptr;
  int error = 0;
  while ((error = getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < kMaxEntryBytes) {
    buffer.resize(buffer.size() * 2);
  }
  const std::string who = fmt::format("user {}", user);
  // Some systems tell a missing entry by ENOENT rather than by no result.
  if ((error == 0 && found == nullptr) || error == ENOENT) {
    return TextFailure::failure("the password database has no entry for {}", who);
  }
  if (error != 0) {
    return TextFailure::failure("the password database cannot be read: {}", std::strerror(error));
  }
  if (entry.pw_dir == nullptr || *entry.pw_dir == '\0') {
    return TextFailure::failure("the password database has no home directory for {}", who);
  }
  return std::string(entry.pw_dir);
}

TextResult<std::string> home_dir_from(
    const char* home_value, const std::function<TextResult<std::string>()>& password_home) {
  // A HOME that is set wins, as it does for every POSIX program; an empty one says nothing.
  if (home_value != nullptr && *home_value != '\0') return home_dir_text(home_value, "HOME is");
  TextResult<std::string> entry = password_home();
  if (!entry.ok()) {
    const std::string_view home = home_value == nullptr ? "not set" : "empty";
    return TextFailure::failure("no home directory: HOME is {} and {}", home, entry.error().text());
  }
  return home_dir_text(*entry, "the password database gives");
}

std::string home_dir_for_history() {
  TextResult<std::string> home = home_dir_from(std::getenv("HOME"), password_database_home);
  if (!home.ok()) throw ImmediateStop(home.error().text());
  return std::move(home).value();
}

std::string history_file_path(std::string_view home_dir) {
  return std::string(home_dir) + "/.velmoran.history";
}

}  // namespace velmoran
