#include "common/data_type/json_catalog_payload.h"

#include "common/proto/messages.h"

namespace velmoran {

// The catalog messages have no JSON reader in this client yet: such a value fails cleanly,
// pointing at the first byte of its payload.
template <typename Message>
JsonResult<Message> read_catalog_payload_json(JsonReader& reader) {
  reader.peek_token();
  return fail(reader.error_at_next("catalog messages in values are not supported yet"));
}

template JsonResult<GraphMsg> read_catalog_payload_json(JsonReader&);
template JsonResult<VertexSchemaMsg> read_catalog_payload_json(JsonReader&);
template JsonResult<EdgeSchemaMsg> read_catalog_payload_json(JsonReader&);
template JsonResult<IndexSchemaMsg> read_catalog_payload_json(JsonReader&);
template JsonResult<VertexTypePairMsg> read_catalog_payload_json(JsonReader&);

}  // namespace velmoran
