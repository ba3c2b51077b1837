// Feeds arbitrary bytes to the JSON readers of the catalog messages through a ValueMsg, whose
// oneof reaches every one of them, from byte input and, when the bytes are text, from text
// input, and prints what they read in both debug forms.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/codec/json_reader.h"
#include "common/proto/catalog_readers.h"
#include "common/proto/message_debug.h"
#include "common/text/utf8.h"

namespace {

void read_value(std::string_view input, velmoran::JsonForm form) {
  velmoran::JsonReader reader(input, form);
  const velmoran::JsonResult<velmoran::ValueMsg> value =
      velmoran::deserialize_catalog_json<velmoran::ValueMsg>(reader);
  if (!value.ok() || !reader.expect_end().ok()) return;
  velmoran::message_debug(*value, false);
  velmoran::message_debug(*value, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  read_value(input, velmoran::JsonForm::Bytes);
  if (velmoran::is_valid_utf8(input)) read_value(input, velmoran::JsonForm::Text);
  return 0;
}
