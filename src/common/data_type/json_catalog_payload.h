// The seam between the JSON reader of Value and the JSON readers of the catalog messages: the
// payloads of the kinds GraphSchema, VertexSchema, EdgeSchema, IndexSchema and VertexTypePair.
#pragma once

#include "common/codec/json_reader.h"

namespace velmoran {

// Reads one catalog message (GraphMsg, VertexSchemaMsg, EdgeSchemaMsg, IndexSchemaMsg,
// VertexTypePairMsg) on the same reader, its text or byte form, and gives it, or the catalog
// reader's error unchanged. Instantiated for those five in json_catalog_payload.cc.
template <typename Message>
JsonResult<Message> read_catalog_payload_json(JsonReader& reader);

}  // namespace velmoran
