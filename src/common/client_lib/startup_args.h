// The command line of the client: the record of its options and our own parser for it.
//
// The rules are strict on purpose: numbers are plain decimal digits (an optional leading "-"
// only for the signed --batch-size) checked against their exact range, an option given twice
// is an error even with the same value, and a token that starts with "-" is never taken as
// the value of the option before it (write --password=-x instead).
//
// The conventional forms are taken as well: short flags may be clustered, and the first
// value option of a cluster takes the rest of it or the next token ("-vq x" is "-v -q x");
// "--" ends the options, so every token after it is a bare word and rejected as such.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace velmoran {

// The options as given; nothing has a default here, an option not given stays absent.
struct ClientArgs {
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::optional<std::string> endpoint;
  std::optional<std::int64_t> batch_size;
  std::optional<std::uint32_t> connect_timeout;
  std::optional<std::string> config_path;
  std::optional<std::uint32_t> graph_id;
  std::optional<std::string> graph_name;
  std::optional<std::string> query_input;
  std::optional<std::string> file;
  bool no_auth = false;
  bool version = false;

  friend bool operator==(const ClientArgs&, const ClientArgs&) = default;
};

// -h or --help was given: `text` goes to the standard output stream, exit status 0.
struct ArgsHelp {
  std::string text;
};

// The command line was rejected: `message` and `usage` (each ending in a line feed) go to the
// standard error stream, exit status 2.
struct ArgsRejected {
  std::string message;
  std::string usage;
};

inline constexpr int kRejectedCommandLineExitStatus = 2;

using ArgsOutcome = std::variant<ClientArgs, ArgsHelp, ArgsRejected>;

// `command_line` is the whole command line; its first element is the program's path, whose
// file name appears in the usage line (the element may be absent). The parser never exits
// the process: the caller acts on the outcome.
ArgsOutcome parse_client_args(std::span<const std::string_view> command_line);

// Where the parser takes the value of --password from: a view into the element of
// `command_line` that holds it, so that the caller can overwrite it there. Nothing when no
// password is taken, also when the command line is rejected before one.
std::optional<std::string_view> password_in_command_line(
    std::span<const std::string_view> command_line);

}  // namespace velmoran
