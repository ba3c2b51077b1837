// Feeds arbitrary text to the reader of the server's URI, as the login builds it from a
// configured endpoint: it gives an authority or nothing, and an authority it gives has a host.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/client_lib/http_uri.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view endpoint(reinterpret_cast<const char*>(data), size);
  const std::string uri = std::string(velmoran::kHttpPrefix) + std::string(endpoint);
  const std::optional<velmoran::HttpAuthority> authority = velmoran::parse_http_uri(uri);
  if (authority && authority->host.empty()) std::abort();
  (void)velmoran::parse_http_uri(endpoint);
  return 0;
}
