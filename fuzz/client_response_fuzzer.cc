// Feeds arbitrary bytes to the query answer decoder: it must fail cleanly or decode, never
// crash, hang or read outside the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/proto/messages_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto decoded = velmoran::decode_client_response(bytes);
  if (!decoded.ok()) {
    // The text must be buildable for whatever path the failure collected.
    const auto text = decoded.error().text();
    (void)text;
  }
  return 0;
}
