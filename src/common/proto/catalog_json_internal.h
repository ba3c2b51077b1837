// The JSON reader of a catalog message as a template, instantiated in two files that compile
// apart: catalog_json.cc the values and the graph elements they hold, catalog_json_schemas.cc
// the schemas. Each message's record layout is made from its field list, the reader of every
// field chosen by the member's type (JsonReadOf), so that a refusal names what the member
// holds ("u32", "a string", a list's text).
#pragma once

#include "common/codec/json_list.h"
#include "common/codec/json_record.h"
#include "common/codec/record_member.h"
#include "common/proto/catalog_readers.h"

namespace velmoran {
namespace catalog_json_detail {

template <CatalogMessage M>
struct Layout {
  static constexpr auto kFields =
      field_table<JsonField<M>, JsonFieldOf>(CatalogFields<M>::fields, kCatalogRowOptional);
  static constexpr JsonRecordLayout<M> kRecord{kCatalogStructText<M>, kFields};
};

}  // namespace catalog_json_detail

template <CatalogMessage M>
JsonResult<M> deserialize_catalog_json(JsonReader& reader) {
  return read_json_record(reader, catalog_json_detail::Layout<M>::kRecord);
}

// Each message's reader is instantiated once, in the file of its group; the readers of the
// others are called, not compiled again.
#define VELMORAN_DECLARE_JSON_READER(message) \
  extern template JsonResult<message> deserialize_catalog_json<message>(JsonReader&);
VELMORAN_CATALOG_MESSAGES(VELMORAN_DECLARE_JSON_READER)
#undef VELMORAN_DECLARE_JSON_READER

}  // namespace velmoran

// The instantiation of a message's reader, in its group's file, inside namespace velmoran.
#define VELMORAN_INSTANTIATE_JSON_READER(message) \
  template JsonResult<message> deserialize_catalog_json<message>(JsonReader&);
