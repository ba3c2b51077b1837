// The JSON reader of a catalog message as a template, instantiated in two files that compile
// apart: catalog_json.cc the values and the graph elements they hold, catalog_json_schemas.cc
// the schemas. Each message's record layout is made from its field list, the reader of every
// field chosen by the member's type (JsonReadOf), so that a refusal names what the member
// holds ("u32", "a string", a list's text).
#pragma once

#include "common/codec/json_list.h"
#include "common/codec/json_record.h"
#include "common/proto/catalog_readers.h"

namespace velmoran {

template <CatalogMessage M>
JsonResult<M> deserialize_catalog_json(JsonReader& reader) {
  return read_json_record(reader, CatalogLayout<M, JsonRecordLayout, JsonFieldOf>::kRecord);
}

}  // namespace velmoran
