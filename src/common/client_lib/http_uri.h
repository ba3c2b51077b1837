// Our own reading of the "http://" URI that names the server, so that a text that is not a
// valid URI is refused before any connection or name lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoran {

// The scheme prefix of every server URI.
inline constexpr std::string_view kHttpPrefix = "http://";
inline constexpr std::uint16_t kDefaultHttpPort = 80;

// The authority of an http URI as the channel needs it.
struct HttpAuthority {
  std::string host;  // a name, an IPv4 literal, or an IPv6 literal with its brackets
  std::uint16_t port = kDefaultHttpPort;

  friend bool operator==(const HttpAuthority&, const HttpAuthority&) = default;
};

// Reads "http://authority[/path][?query][#fragment]". The authority is an optional
// "userinfo@", a non-empty host and an optional ":port" of 1 to 5 digits up to 65535 (80 when
// absent). Every character must be one that a URI may hold: a space, a control character or a
// byte outside ASCII fails, and so does an empty host or an empty port.
std::optional<HttpAuthority> parse_http_uri(std::string_view uri);

}  // namespace velmoran
