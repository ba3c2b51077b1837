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

// The catalog's own reader beside the format, for the oneof's payload table.
struct CatalogJson : JsonFormat {
  static JsonResult<std::string> read_text_bytes(JsonReader& reader) {
    return read_json_bytes<std::string>(reader);
  }
};

}  // namespace

VELMORAN_CATALOG_VALUE_MESSAGES(VELMORAN_INSTANTIATE_JSON_READER)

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
