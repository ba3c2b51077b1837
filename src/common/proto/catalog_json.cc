// The JSON readers of the catalog messages: each message's record layout is made from its
// field list, the reader of every field chosen by the member's type (JsonReadOf), so that a
// refusal names what the member holds ("u32", "a string", a list's text).
#include <array>
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/codec/json_enum.h"
#include "common/codec/json_list.h"
#include "common/codec/json_record.h"
#include "common/proto/catalog_object_internal.h"
#include "common/proto/catalog_readers.h"

namespace velmoran {
namespace {

template <CatalogMessage M>
struct JsonLayout {
  static constexpr auto kFields = std::apply(
      [](const auto&... row) {
        return std::array<JsonField<M>, sizeof...(row)>{
            json_field<std::remove_cvref_t<decltype(row)>::member>(
                row.name, row.presence == Presence::Optional)...};
      },
      CatalogFields<M>::fields);
  static constexpr JsonRecordLayout<M> kRecord{kCatalogStructText<M>, kFields};
};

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

template <CatalogMessage M>
JsonResult<M> deserialize_catalog_json(JsonReader& reader) {
  return read_json_record(reader, JsonLayout<M>::kRecord);
}

#define VELMORAN_INSTANTIATE_JSON_READER(message) \
  template JsonResult<message> deserialize_catalog_json<message>(JsonReader&);
VELMORAN_CATALOG_MESSAGES(VELMORAN_INSTANTIATE_JSON_READER)
#undef VELMORAN_INSTANTIATE_JSON_READER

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
