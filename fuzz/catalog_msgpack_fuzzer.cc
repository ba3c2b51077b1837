// Feeds arbitrary bytes to the MessagePack readers of the catalog messages through a
// ValueMsg, whose oneof reaches every one of them, and prints what they read in both debug
// forms.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/codec/msgpack_input.h"
#include "common/proto/catalog_readers.h"
#include "common/proto/message_debug.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmoran::MsgpackInput input(std::string_view(reinterpret_cast<const char*>(data), size));
  const velmoran::MpResult<velmoran::ValueMsg> value =
      velmoran::deserialize_catalog_mp<velmoran::ValueMsg>(input);
  if (value.ok()) {
    velmoran::message_debug(*value, false);
    velmoran::message_debug(*value, true);
  }
  return 0;
}
