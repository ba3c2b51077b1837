// Feeds arbitrary bytes to the decoders of the login and the logout answers: each must fail
// cleanly or decode, never crash, hang or read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/proto/messages_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto login = velmoran::decode_login_response(bytes); !login.ok()) {
    const std::string text = login.error().text();
    (void)text;
  }
  if (const auto logout = velmoran::decode_logout_response(bytes); !logout.ok()) {
    const std::string text = logout.error().text();
    (void)text;
  }
  return 0;
}
