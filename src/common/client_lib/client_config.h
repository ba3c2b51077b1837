// The merged configuration of a run and the one process-wide cell that holds it.
//
// A ClientConfig carries the login password: never print, log or format one (there is
// deliberately no output operator or formatter for it).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmoran {

// Fields in the order of the configuration file's keys. A default-built record is the
// fallback configuration: empty texts, batch size 32, connection time-out 10 s, the rest absent.
struct ClientConfig {
  std::string user;
  std::string password;  // before preparation; see prepare_login_password
  std::string endpoint;  // address and port, without a scheme
  std::optional<std::uint32_t> graph_id;
  std::optional<std::string> graph_name;
  std::int64_t batch_size = 32;
  std::uint32_t connect_timeout = 10;  // seconds
  std::optional<std::string> magic_key;
  std::optional<bool> show_oid;  // kept, read by no operation
  std::optional<bool> no_auth;

  friend bool operator==(const ClientConfig&, const ClientConfig&) = default;
};

// A cell filled at most once for its whole life and only read afterwards. The first filler
// wins; a concurrent filler waits for it and then sees its value.
class ConfigCell {
 public:
  // Stores `config` when the cell is still empty; true when this call filled it, false when
  // the cell already held a value (which it keeps).
  bool fill(ClientConfig config) {
    bool filled = false;
    std::call_once(once_, [&] {
      value_ = std::move(config);
      filled = true;
    });
    return filled;
  }

  // A copy of the value; an empty cell is first filled with what `load()` gives. When `load`
  // throws, the cell stays empty and the exception passes on.
  template <typename Load>
  ClientConfig clone_or_fill(Load&& load) {
    std::call_once(once_, [&] { value_ = std::forward<Load>(load)(); });
    return *value_;
  }

 private:
  std::once_flag once_;
  std::optional<ClientConfig> value_;
};

// The process-wide configuration cell (`global_config`).
ConfigCell& global_config();

// Fills the process-wide cell once (the start-up merge); a second fill is ignored and gives false.
bool fill_global_config(ClientConfig config);

// A copy of the process-wide configuration. When the cell is still empty it is first filled by
// loading the configuration file at `path`, or at "./config/client_config.toml" without one; a
// file that cannot be read then is the immediate stop, with the error's debug form as message.
ClientConfig clone_global_config(std::optional<std::string_view> path = std::nullopt);

}  // namespace velmoran
