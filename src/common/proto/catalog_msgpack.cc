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

// The catalog's readers beside the format, for the oneof's payload table.
struct CatalogMsgpack : MsgpackFormat {
  template <CatalogMessage M>
  static MpResult<M> read_message(MsgpackInput& input) {
    return deserialize_catalog_mp<M>(input);
  }
  static MpResult<std::string> read_text_bytes(MsgpackInput& input) {
    MpResult<std::vector<std::uint8_t>> bytes = read_number_list<std::uint8_t>(input);
    if (!bytes.ok()) return failed<std::string>(std::move(bytes).error());
    return std::string(bytes->begin(), bytes->end());
  }
};

}  // namespace

VELMORAN_INSTANTIATE_MP_READER(ValueMsg)
VELMORAN_INSTANTIATE_MP_READER(ArrayMsg)
VELMORAN_INSTANTIATE_MP_READER(VidMsg)
VELMORAN_INSTANTIATE_MP_READER(EidMsg)
VELMORAN_INSTANTIATE_MP_READER(VertexMsg)
VELMORAN_INSTANTIATE_MP_READER(EdgeMsg)
VELMORAN_INSTANTIATE_MP_READER(SubPathMsg)
VELMORAN_INSTANTIATE_MP_READER(PathMsg)
VELMORAN_INSTANTIATE_MP_READER(PathWithProMsg)

MpResult<Object> deserialize_value_object_mp(MsgpackInput& input) {
  MpResult<std::size_t> index = read_payload_variant(input, object_variant_names());
  if (!index.ok()) return failed<Object>(std::move(index).error());
  return kObjectPayloadReaders<CatalogMsgpack>[*index](input);
}

}  // namespace velmoran
