// The JSON readers of the values and the graph elements they may hold: ValueMsg with its
// oneof, ArrayMsg, ids, vertices, edges and paths.
#include <cstddef>
#include <string>
#include <utility>

#include "common/codec/json_enum.h"
#include "common/proto/catalog_json_internal.h"
#include "common/proto/catalog_object_internal.h"

namespace velmoran {
namespace {

// The catalog's readers beside the format, for the oneof's payload table.
struct CatalogJson : JsonFormat {
  template <CatalogMessage M>
  static JsonResult<M> read_message(JsonReader& reader) {
    return deserialize_catalog_json<M>(reader);
  }
  static JsonResult<std::string> read_text_bytes(JsonReader& reader) {
    return read_json_bytes<std::string>(reader);
  }
};

}  // namespace

VELMORAN_INSTANTIATE_JSON_READER(ValueMsg)
VELMORAN_INSTANTIATE_JSON_READER(ArrayMsg)
VELMORAN_INSTANTIATE_JSON_READER(VidMsg)
VELMORAN_INSTANTIATE_JSON_READER(EidMsg)
VELMORAN_INSTANTIATE_JSON_READER(VertexMsg)
VELMORAN_INSTANTIATE_JSON_READER(EdgeMsg)
VELMORAN_INSTANTIATE_JSON_READER(SubPathMsg)
VELMORAN_INSTANTIATE_JSON_READER(PathMsg)
VELMORAN_INSTANTIATE_JSON_READER(PathWithProMsg)

JsonResult<Object> deserialize_value_object_json(JsonReader& reader) {
  JsonResult<std::size_t> index = read_json_payload_variant(reader, object_variant_names());
  if (!index.ok()) return json_failed<Object>(std::move(index).error());
  JsonResult<Object> object = kObjectPayloadReaders<CatalogJson>[*index](reader);
  if (!object.ok()) return object;
  JsonResult<void> closed = close_json_variant(reader, JsonVariantEnd::BeforeOffendingByte);
  if (!closed.ok()) return json_failed<Object>(std::move(closed).error());
  return object;
}

}  // namespace velmoran
