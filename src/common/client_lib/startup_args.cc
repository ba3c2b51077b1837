/*
 * Turns the client's command line into ClientArgs, into a rejection with its usage line, or into
 * help text. A fixed table of option rules links each short and long name to a member pointer into
 * ClientArgs. Parser walks the tokens after the program name once and sends each one to
 * long-option, short-cluster or bare-word handling. It stops at the first rejection or help
 * request. Values are checked as UTF-8 text or as whole numbers before they are stored, and each
 * table option may appear only once. password_in_command_line runs the same parse again only to
 * get a view of the password token, which points into the caller's command line.
 */
#include "common/client_lib/startup_args.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

#include "common/text/utf8.h"

namespace velmoran {
namespace {

using TextField = std::optional<std::string> ClientArgs::*;
using SignedField = std::optional<std::int64_t> ClientArgs::*;
using UnsignedField = std::optional<std::uint32_t> ClientArgs::*;
using FlagField = bool ClientArgs::*;
using Target = std::variant<TextField, SignedField, UnsignedField, FlagField>;

// The alternative held in target decides how a value is read: as text, as a signed or unsigned
// number, or as a flag that takes no value.
struct OptionRule {
  char short_name;  // '\0' when the option has none
  std::string_view long_name;
  std::string_view value_name;  // empty for a flag
  Target target;
  std::string_view help;
};

constexpr char kNoShortName = '\0';

// An option's index here is its slot in Parser::seen_, and help lists options in this order; -h
// and --help are not in the table and are handled apart.
const std::array<OptionRule, 12> kOptions = {{
    {'u', "user", "USER", &ClientArgs::user, "Login User Name"},
    {'p', "password", "PASSWORD", &ClientArgs::password, "Login User Password"},
    {'e', "endpoint", "ENDPOINT", &ClientArgs::endpoint,
     "The IP address and port of the service node that needs to be logged in"},
    {kNoShortName, "batch-size", "BATCH_SIZE", &ClientArgs::batch_size,
     "The maximum number of rows that the client reads data from the server at a time"},
    {kNoShortName, "connect-timeout", "CONNECT_TIMEOUT", &ClientArgs::connect_timeout,
     "in seconds"},
    {kNoShortName, "config-path", "CONFIG_PATH", &ClientArgs::config_path,
     "The specified configuration file path"},
    {kNoShortName, "graph-id", "GRAPH_ID", &ClientArgs::graph_id,
     "Specify a graph_id, Mainly used for TCK testing"},
    {kNoShortName, "graph-name", "GRAPH_NAME", &ClientArgs::graph_name,
     "Specify a graph_name, Mainly used for TCK testing"},
    {'q', "query-input", "QUERY_INPUT", &ClientArgs::query_input,
     "query text. Client specific, only effective on the client"},
    {'f', "file", "FILE", &ClientArgs::file,
     "query text file. Client specific, only effective on the client"},
    {kNoShortName, "no-auth", "", &ClientArgs::no_auth,
     "Client specified this flag to affect server's behavior that password is ignored for "
     "velmoran user who logins system from localhost"},
    {'v', "version", "", &ClientArgs::version, ""},
}};

bool is_flag(const OptionRule& rule) { return std::holds_alternative<FlagField>(rule.target); }

// Takes the part after the last '/', so "/usr/bin/client" gives "client"; an empty command line
// gives the default name.
std::string_view program_name(std::span<const std::string_view> command_line) {
  if (command_line.empty()) return "velmoran-client";
  std::string_view path = command_line.front();
  std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string usage_line(std::string_view program) {
  return fmt::format("Usage: {} [OPTIONS]\n", program);
}

std::string option_names(const OptionRule& rule) {
  // Four spaces stand where "-x, " would be, so "--no-auth" lines up with "-u, --user <USER>".
  std::string names =
      rule.short_name == kNoShortName ? "    " : fmt::format("-{}, ", rule.short_name);
  names += fmt::format("--{}", rule.long_name);
  if (!is_flag(rule)) names += fmt::format(" <{}>", rule.value_name);
  return names;
}

// One entry per line: the names, then the help text in a column two spaces right of the
// longest names.
std::string help_text(std::string_view program) {
  std::vector<std::pair<std::string, std::string_view>> entries;
  for (const OptionRule& rule : kOptions) entries.emplace_back(option_names(rule), rule.help);
  entries.emplace_back("-h, --help", "Print help");
  std::size_t width = 0;
  for (const auto& [names, help] : entries) width = std::max(width, names.size());
  std::string text = usage_line(program) + "\nOptions:\n";
  for (const auto& [names, help] : entries) {
    // An entry with no help text gets no padding and so no trailing spaces; with width 30 every
    // other help text starts 34 characters in.
    text += help.empty() ? fmt::format("  {}\n", names)
                         : fmt::format("  {:<{}}  {}\n", names, width, help);
  }
  return text;
}

// Plain decimal digits, with a leading "-" only where negative values are allowed, within the
// range of Integer. from_chars alone would also take what follows a valid prefix.
template <typename Integer>
std::optional<Integer> parse_whole_number(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  // Any minus is refused for unsigned types, "-0" included.
  if (negative && !std::numeric_limits<Integer>::is_signed) return std::nullopt;
  Integer value{};
  // The digit check leaves only overflow for from_chars to catch: "4294967296" as uint32 gives
  // result_out_of_range and so nullopt; "007" is taken as 7 and "+5" was already refused.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

class Parser {
 public:
  // Both views borrow the caller's strings, so the Parser must not outlive command_line; an empty
  // command line leaves no tokens, and run then returns a default ClientArgs.
  explicit Parser(std::span<const std::string_view> command_line)
      : program_(program_name(command_line)),
        tokens_(command_line.empty() ? command_line : command_line.subspan(1)) {}

  // A handler may move position_ further on to take a value token; the first rejection or help
  // ends the run and drops whatever was stored so far.
  ArgsOutcome run() {
    while (position_ < tokens_.size()) {
      std::string_view token = tokens_[position_++];
      std::optional<ArgsOutcome> stop = take(token);
      if (stop) return *std::move(stop);
    }
    return args_;
  }

  // The value taken for --password, a view into the command line; empty when none was taken.
  std::optional<std::string_view> password_text() const { return password_text_; }

 private:
  std::optional<ArgsOutcome> take(std::string_view token) {
    // After "--" even "--" or "-x" is refused as a bare word; a lone "-" is also a bare word.
    if (options_ended_) return reject_bare_word(token);
    if (token == "--") {
      options_ended_ = true;
      return std::nullopt;
    }
    if (token.starts_with("--")) return take_long(token.substr(2));
    if (token.starts_with("-") && token.size() > 1) return take_short_cluster(token.substr(1));
    return reject_bare_word(token);
  }

  std::optional<ArgsOutcome> reject_bare_word(std::string_view token) {
    return reject(fmt::format("unexpected argument '{}' found", token));
  }

  // The split is at the first '=', so "--user=a=b" stores "a=b"; "--=x" has an empty name and is
  // refused as '--'.
  std::optional<ArgsOutcome> take_long(std::string_view body) {
    std::size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    std::optional<std::string_view> attached;
    if (equals != std::string_view::npos) attached = body.substr(equals + 1);
    if (name == "help") return attached ? reject_flag_value("--help") : help();
    for (const OptionRule& rule : kOptions) {
      if (rule.long_name == name) return take_option(rule, fmt::format("--{}", name), attached);
    }
    return reject(fmt::format("unexpected argument '--{}' found", name));
  }

  // "-vq x": the flags of a cluster are taken one by one; the first value option takes the
  // rest of the cluster, or else the next token, as its value.
  std::optional<ArgsOutcome> take_short_cluster(std::string_view body) {
    while (!body.empty()) {
      const char letter = body.front();
      const OptionRule* rule = short_option(letter);
      // A non-ASCII first byte never matches the table, and the message quotes the whole UTF-8
      // character rather than one broken byte.
      if (letter != 'h' && rule == nullptr) {
        const std::size_t letter_length = decode_utf8(body).length;
        return reject(
            fmt::format("unexpected argument '-{}' found", body.substr(0, letter_length)));
      }
      const std::string shown = fmt::format("-{}", letter);
      const std::string_view rest = body.substr(1);
      // A value option ends the cluster: "-qv" stores "v" as its value, and "-q=x" or "-qx" both
      // store "x".
      if (letter != 'h' && !is_flag(*rule)) {
        std::optional<std::string_view> attached;
        if (!rest.empty()) attached = rest.starts_with("=") ? rest.substr(1) : rest;
        return take_option(*rule, shown, attached);
      }
      if (rest.starts_with("=")) return reject_flag_value(shown);
      // Help wins over later letters, so "-hz" gives help rather than rejecting 'z'.
      if (letter == 'h') return help();
      if (std::optional<ArgsOutcome> stop = take_option(*rule, shown, std::nullopt)) return stop;
      body = rest;
    }
    return std::nullopt;
  }

  // Letters are compared only for rules with a short name, so a NUL byte in a token never matches
  // an option that has none.
  static const OptionRule* short_option(char letter) {
    for (const OptionRule& rule : kOptions) {
      if (rule.short_name != kNoShortName && rule.short_name == letter) return &rule;
    }
    return nullptr;
  }

  std::optional<ArgsOutcome> take_option(const OptionRule& rule, const std::string& shown,
                                         std::optional<std::string_view> attached) {
    // The pointer arithmetic holds because every rule reaching here comes from kOptions itself, by
    // way of take_long or short_option.
    const std::size_t index = static_cast<std::size_t>(&rule - kOptions.data());
    // Short and long spellings share a slot, so "-u a --user b" is refused.
    if (seen_[index]) {
      return reject(fmt::format("the argument '{}' cannot be used multiple times", shown));
    }
    seen_[index] = true;
    if (is_flag(rule)) {
      if (attached) return reject_flag_value(shown);
      args_.*std::get<FlagField>(rule.target) = true;
      return std::nullopt;
    }
    // An attached value is used as it stands, even an empty one from "--user="; a negative number
    // must be attached, as "--name=-1", because a separate "-1" is not taken.
    std::optional<std::string_view> value = attached ? attached : next_value();
    if (!value) {
      return reject(fmt::format("a value is required for '{} <{}>' but none was supplied", shown,
                                rule.value_name));
    }
    return store(rule, shown, *value);
  }

  // The next token, unless it is absent or looks like an option.
  std::optional<std::string_view> next_value() {
    // A lone "-" is refused as a value too.
    if (position_ >= tokens_.size() || tokens_[position_].starts_with("-")) return std::nullopt;
    return tokens_[position_++];
  }

  std::optional<ArgsOutcome> store(const OptionRule& rule, const std::string& shown,
                                   std::string_view value) {
    if (const TextField* field = std::get_if<TextField>(&rule.target)) {
      // Statements and names travel as protobuf strings, which must be valid UTF-8.
      if (!is_valid_utf8(value)) {
        return reject(fmt::format("invalid UTF-8 in the value of '{}'", shown));
      }
      args_.** field = std::string(value);
      // The view is kept only after the UTF-8 check passes.
      if (*field == &ClientArgs::password) password_text_ = value;
      return std::nullopt;
    }
    if (const SignedField* field = std::get_if<SignedField>(&rule.target)) {
      return store_number<std::int64_t>(args_.**field, shown, value,
                                        "a whole number from -9223372036854775808 to "
                                        "9223372036854775807");
    }
    return store_number<std::uint32_t>(args_.*std::get<UnsignedField>(rule.target), shown, value,
                                       "a whole number from 0 to 4294967295");
  }

  template <typename Integer>
  std::optional<ArgsOutcome> store_number(std::optional<Integer>& field, const std::string& shown,
                                          std::string_view value, std::string_view expected) {
    // On failure the field is left empty, but the rejection ends the parse anyway.
    field = parse_whole_number<Integer>(value);
    if (field) return std::nullopt;
    return reject(fmt::format("invalid value '{}' for '{}': expected {}", value, shown, expected));
  }

  std::optional<ArgsOutcome> reject_flag_value(std::string_view shown) {
    return reject(fmt::format("unexpected value for '{}': the flag takes no value", shown));
  }

  // The message quotes what was given, which need not be UTF-8 text.
  std::optional<ArgsOutcome> reject(std::string_view message) {
    // The error line carries its own newline and the usage line is returned apart from it, so the
    // caller can print them in turn.
    return ArgsRejected{fmt::format("error: {}\n", utf8_lossy(message)), usage_line(program_)};
  }

  std::optional<ArgsOutcome> help() { return ArgsHelp{help_text(program_)}; }

  std::string_view program_;
  std::span<const std::string_view> tokens_;
  std::size_t position_ = 0;
  // Holds only for the rest of this run; each parse builds a new Parser.
  bool options_ended_ = false;  // after "--", every token is a bare word
  // Each entry is set by the first use of its option and makes any later use a rejection.
  std::array<bool, kOptions.size()> seen_{};
  ClientArgs args_;
  // Set by take-time storage and never cleared, so it outlives a later rejection in the same run.
  std::optional<std::string_view> password_text_;
};

}  // namespace

ArgsOutcome parse_client_args(std::span<const std::string_view> command_line) {
  return Parser(command_line).run();
}

std::optional<std::string_view> password_in_command_line(
    std::span<const std::string_view> command_line) {
  Parser parser(command_line);
  // The outcome is dropped: the view is whatever password was stored before the parse stopped, so
  // a token rejected after --password still leaves it, help asked before it leaves none, and a
  // refused second --password keeps the first.
  parser.run();
  return parser.password_text();
}

}  // namespace velmoran
