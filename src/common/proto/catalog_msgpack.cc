// The MessagePack readers of the values and the graph elements they may hold: ValueMsg with
// its oneof, ArrayMsg, ids, vertices, edges and paths.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/codec/msgpack_enum.h"
#include "common/codec/msgpack_list.h"
#include "common/proto/catalog_msgpack_internal.h"
#include "common/proto/catalog_object_internal.h"

namespace velmoran {
namespace {

// The catalog's own reader beside the format, for the oneof's payload table.
struct CatalogMsgpack : MsgpackFormat {
  static MpResult<std::string> read_text_bytes(MsgpackInput& input) {
    MpResult<std::vector<std::uint8_t>> bytes = read_number_list<std::uint8_t>(input);
    if (!bytes.ok()) return failed<std::string>(std::move(bytes).error());
    return std::string(bytes->begin(), bytes->end());
  }
};

}  // namespace

VELMORAN_CATALOG_VALUE_MESSAGES(VELMORAN_INSTANTIATE_MP_READER)

MpResult<Object> deserialize_value_object_mp(MsgpackInput& input) {
  MpResult<std::size_t> index = read_payload_variant(input, object_variant_names());
  if (!index.ok()) return failed<Object>(std::move(index).error());
  return kObjectPayloadReaders<CatalogMsgpack>[*index](input);
}

}  // namespace velmoran
