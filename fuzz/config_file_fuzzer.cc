// Feeds arbitrary text to the reader of the configuration file: it reads a configuration or
// gives the one configuration-file error, never crashes or throws.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/client_lib/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)velmoran::read_config_text(text);
  return 0;
}
