/*
 * Turns the TOML configuration file into a ClientConfig and merges it with the command-line
 * options. load_config checks the extension and reads the whole file; read_config_text skips a
 * byte-order mark, checks UTF-8 and nesting depth, then parses under an allocation guard, and
 * config_from_table takes each key with its exact type. Every failure on that path becomes the one
 * ConfigFileError. merged_config checks the user/password pairing first, uses the fallback when
 * the file fails but the options name user, password and endpoint, and then overlays the options.
 */
#include "common/client_lib/config_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <limits>

#include "common/client_lib/toml_nesting.h"
#include "common/client_lib/whole_file.h"
#include "common/error/immediate_stop.h"
#include "common/memory/allocation_failure.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Why a file could not be read is deliberately not kept: every cause gives the same error.
struct Unreadable {};

// The outcome of reading one key: a value, absent, or the whole file unreadable.
template <typename T>
using KeyRead = Result<std::optional<T>, Unreadable>;

ErrorCode config_file_error() {
  return ErrorCode::ConfigFileError("Failed to read configuration file");
}

// The value of `key` when it holds a T (std::string, std::int64_t or bool), absent when the
// key is not there; a value of another type makes the file unreadable.
template <typename T>
KeyRead<T> typed_key(const toml::table& table, std::string_view key) {
  // get looks only at keys of this table itself, so a key inside a sub-table is never found here.
  const toml::node* node = table.get(key);
  if (node == nullptr) return std::optional<T>();
  // as<T> gives null for a value of another type, so an integer is not taken for a string and 5.0
  // is not an integer.
  if (const toml::value<T>* value = node->as<T>()) return std::optional<T>(value->get());
  return fail(Unreadable{});
}

KeyRead<std::uint32_t> unsigned_32_key(const toml::table& table, std::string_view key) {
  // TOML integers are 64-bit, so the value is read as int64 and range-checked into 32 bits:
  // 4294967295 passes, while 4294967296 and -1 make the file unreadable.
  TRY_ASSIGN(std::optional<std::int64_t> number, typed_key<std::int64_t>(table, key));
  if (!number) return std::optional<std::uint32_t>();
  if (*number < 0 || *number > std::numeric_limits<std::uint32_t>::max()) {
    return fail(Unreadable{});
  }
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(*number));
}

template <typename T>
Result<T, Unreadable> required(KeyRead<T> read) {
  TRY_ASSIGN(std::optional<T> value, std::move(read));
  if (!value) return fail(Unreadable{});
  return *std::move(value);
}

Result<ClientConfig, Unreadable> config_from_table(const toml::table& table) {
  ClientConfig config;
  // user, password, endpoint and batch_size are required; the first missing or mistyped key ends
  // the read.
  TRY_ASSIGN(config.user, required(typed_key<std::string>(table, "user")));
  TRY_ASSIGN(config.password, required(typed_key<std::string>(table, "password")));
  TRY_ASSIGN(config.endpoint, required(typed_key<std::string>(table, "endpoint")));
  TRY_ASSIGN(config.graph_id, unsigned_32_key(table, "graph_id"));
  TRY_ASSIGN(config.graph_name, typed_key<std::string>(table, "graph_name"));
  TRY_ASSIGN(config.batch_size, required(typed_key<std::int64_t>(table, "batch_size")));
  TRY_ASSIGN(std::optional<std::uint32_t> connect_timeout,
             unsigned_32_key(table, "connect_timeout"));
  // An absent connect_timeout takes the fallback of 10 seconds, while the optional keys stay
  // absent.
  config.connect_timeout = connect_timeout.value_or(fallback_config().connect_timeout);
  TRY_ASSIGN(config.magic_key, typed_key<std::string>(table, "magic_key"));
  TRY_ASSIGN(config.show_oid, typed_key<bool>(table, "show_oid"));
  TRY_ASSIGN(config.no_auth, typed_key<bool>(table, "no_auth"));
  return config;
}

// Only ASCII letters are folded, so the result does not depend on the locale.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

Result<ClientConfig> parsed_config(std::string_view text) {
  try {
    // A malformed text throws parse_error; its position and message are dropped, since every cause
    // gives the same error.
    toml::table table = toml::parse(text);
    Result<ClientConfig, Unreadable> config = config_from_table(table);
    if (!config.ok()) return fail(config_file_error());
    return std::move(config).value();
  } catch (const toml::parse_error&) {
    return fail(config_file_error());
  }
}

bool given_user_password_endpoint(const ClientArgs& args) {
  return args.user && args.password && args.endpoint;
}

}  // namespace

bool has_toml_extension(std::string_view path) {
  // npos + 1 is 0: a path without "/" is all name.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  std::size_t dot = name.find_last_of('.');
  // A dot at position 0 marks a hidden name such as ".toml", which has no extension; "a." gives an
  // empty extension, which the size check rejects.
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view extension = name.substr(dot + 1);
  constexpr std::string_view kToml = "toml";
  // Compares the lower-cased extension with "toml" byte by byte: "TOML" and "Toml" pass, while
  // "tom" fails on its size.
  return extension.size() == kToml.size() &&
         std::equal(extension.begin(), extension.end(), kToml.begin(),
                    [](char given, char wanted) { return ascii_lower(given) == wanted; });
}

Result<ClientConfig> read_config_text(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Invalid UTF-8 anywhere, even inside a comment, makes the text unreadable.
  if (!is_valid_utf8(text)) return fail(config_file_error());
  // The parser would follow a deeper document down until the stack ran out.
  if (!toml_nests_within(text, kTomlNestingLimit)) return fail(config_file_error());
  // The values of a huge file can outgrow the memory left: it is then as unreadable as a
  // broken one.
  return on_allocation_failure([text] { return parsed_config(text); },
                               [] { return fail(config_file_error()); });
}

Result<ClientConfig> load_config(std::optional<std::string_view> path) {
  std::string chosen(path.value_or(kDefaultConfigPath));
  // The extension is checked before the file is touched, so a wrong name fails even when the file
  // exists.
  if (!has_toml_extension(chosen)) return fail(config_file_error());
  Result<std::string, int> content = read_whole_file(chosen);
  // A missing file, a directory or any other read error becomes the same error; the int code is
  // dropped.
  if (!content.ok()) return fail(config_file_error());
  return read_config_text(*content);
}

ClientConfig fallback_config() { return ClientConfig{}; }

void apply_args_to_config(const ClientArgs& args, ClientConfig& config) {
  if (args.user) config.user = *args.user;
  if (args.password) config.password = *args.password;
  if (args.endpoint) config.endpoint = *args.endpoint;
  if (args.batch_size) config.batch_size = *args.batch_size;
  if (args.connect_timeout) config.connect_timeout = *args.connect_timeout;
  if (args.graph_id) config.graph_id = args.graph_id;
  if (args.graph_name) config.graph_name = args.graph_name;
  // The flag can set no_auth to true but never writes false, so without the flag the file's value
  // stays.
  if (args.no_auth) config.no_auth = true;
}

Result<ClientConfig, ValidationError> merged_config(const ClientArgs& args) {
  // The pairing check runs before the file is read, so a half-given login fails even with a good
  // file; an empty user still counts as given.
  if (args.password && !args.user) {
    return fail(ValidationError{"User is required when providing a password."});
  }
  if (args.user && !args.password) {
    return fail(ValidationError{"Password is required when providing a user."});
  }
  Result<ClientConfig> loaded = load_config(args.config_path);
  // A failed file is allowed only when the options alone supply user, password and endpoint.
  if (!loaded.ok() && !given_user_password_endpoint(args)) {
    throw ImmediateStop(std::string(kMinimumRunnableSetMessage));
  }
  ClientConfig config = loaded.ok() ? std::move(loaded).value() : fallback_config();
  apply_args_to_config(args, config);
  return config;
}

Result<void, ValidationError> merge_startup_args(const ClientArgs& args) {
  TRY_ASSIGN(ClientConfig config, merged_config(args));
  // The result of fill is ignored: a cell already filled keeps its value and this merge is
  // dropped.
  fill_global_config(std::move(config));
  return {};
}

}  // namespace velmoran
