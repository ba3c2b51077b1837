/*
 * Keeps the process-wide configuration in one static cell, filled either by the start-up merge or,
 * lazily, from the configuration file on the first copy.
 */
#include "common/client_lib/client_config.h"

#include "common/client_lib/config_file.h"
#include "common/error/error_code.h"
#include "common/error/immediate_stop.h"

namespace velmoran {

ConfigCell& global_config() {
  static ConfigCell cell;
  return cell;
}

bool fill_global_config(ClientConfig config) { return global_config().fill(std::move(config)); }

ClientConfig clone_global_config(std::optional<std::string_view> path) {
  return global_config().clone_or_fill([path] {
    Result<ClientConfig> loaded = load_config(path);
    // A throw inside clone_or_fill leaves the cell empty, so a later call tries the load again.
    if (!loaded.ok()) throw ImmediateStop(error_code_debug(loaded.error()));
    return std::move(loaded).value();
  });
}

}  // namespace velmoran
