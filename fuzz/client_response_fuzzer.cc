// Feeds arbitrary bytes to the query answer decoder: it must fail cleanly or decode, never
// crash, hang or read outside the input. Whatever decodes is printed too, so the table,
// display and debug printers meet every shape the decoder lets through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/proto/data_set_table.h"
#include "common/proto/message_debug.h"
#include "common/proto/messages_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto decoded = velmoran::decode_client_response(bytes);
  if (!decoded.ok()) {
    // The text must be buildable for whatever path the failure collected.
    const std::string text = decoded.error().text();
    (void)text;
    return 0;
  }
  if (!decoded->result) return 0;
  const std::string table = velmoran::render_data_set(*decoded->result, true);
  std::string debug;
  for (const velmoran::ArrayMsg& row : decoded->result->row) {
    velmoran::append_message_debug(debug, row, true);
  }
  return 0;
}
