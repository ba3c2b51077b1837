// The configuration file and its merge with the command line into the process-wide
// configuration.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/client_lib/client_config.h"
#include "common/client_lib/startup_args.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

inline constexpr std::string_view kDefaultConfigPath = "./config/client_config.toml";

inline constexpr std::string_view kMinimumRunnableSetMessage =
    "Reading the configuration file failed and the startup parameters did not meet the minimum "
    "runnable set: user, password, endpoint!";

// Whether the extension of the last path component, in lower case, is exactly "toml". A
// name whose only "." is its first character has no extension.
bool has_toml_extension(std::string_view path);

// Reads a configuration from TOML text (a leading byte-order mark is skipped). Keys are read
// at the top level only, with exact types; unknown keys and tables are ignored. Any failure,
// a text nesting deeper than kTomlNestingLimit and values that outgrow the memory left
// included, gives ConfigFileError("Failed to read configuration file").
Result<ClientConfig> read_config_text(std::string_view text);

// Reads the file at `path`, or at kDefaultConfigPath when no path is given. A path that fails
// the extension rule is not opened. Failures as for read_config_text.
Result<ClientConfig> load_config(std::optional<std::string_view> path);

// The configuration used when the file cannot be read but the command line names user,
// password and endpoint: empty texts, batch size 32, connect time-out 10, the rest absent.
ClientConfig fallback_config();

// Overlays the options given on the command line. --no-auth can only turn no_auth on.
void apply_args_to_config(const ClientArgs& args, ClientConfig& config);

// A user without a password or the reverse; written as "Validation error: {message}", exit 1.
struct ValidationError {
  std::string message;
};

inline constexpr int kValidationErrorExitStatus = 1;

// The pairing check, the file (or the fallback) and the overlay, without touching the
// process-wide cell. Throws ImmediateStop with kMinimumRunnableSetMessage when the file
// cannot be read and the command line lacks any of user, password and endpoint.
Result<ClientConfig, ValidationError> merged_config(const ClientArgs& args);

// merged_config, then the result fills the process-wide cell if it is still empty (a filled
// cell keeps its first value). Throws as merged_config does.
Result<void, ValidationError> merge_startup_args(const ClientArgs& args);

}  // namespace velmoran
