// The readers of the catalog messages from MessagePack and from JSON, one per message and
// format, all built from the message's field list. `PropertyMsg.default_value` leads back to
// `ValueMsg`, so the readers call one another; each keeps a small frame, so that the deepest input
// the MessagePack budget admits (1023 open containers, 127 open JSON brackets) decodes on an
// ordinary thread stack.
#pragma once

#include "common/codec/json_reader.h"
#include "common/codec/json_record.h"
#include "common/codec/msgpack_input.h"
#include "common/proto/catalog_fields.h"
#include "common/proto/messages_common.h"

namespace velmoran {

// Reads one message M in its map form (keys by name or unsigned position), array form (every
// field in declaration order) or byte-string form (a bin whose bytes are the elements). The
// first failure is returned unchanged, and no message is returned half read. Instantiated
// for every message of VELMORAN_CATALOG_MESSAGES.
template <CatalogMessage M>
MpResult<M> deserialize_catalog_mp(MsgpackInput& input);

// The `object` of a ValueMsg: a one-entry map {variant name, bin or index 0-19: payload},
// which takes no nesting level of its own. A bare identifier is refused as a unit variant.
MpResult<Object> deserialize_value_object_mp(MsgpackInput& input);

// Reads one message M in its object form (keys by name) or array form (every field in
// declaration order); there is no byte-string form and no integer key. An error carries its
// line and column; the first is returned, and no message is returned half read.
// Instantiated for every message of VELMORAN_CATALOG_MESSAGES, on text and on bytes alike.
template <CatalogMessage M>
JsonResult<M> deserialize_catalog_json(JsonReader& reader);

// The `object` of a ValueMsg: an object of one member {"variant name": payload}. A bare
// variant name is refused as a unit variant, without a position of its own.
JsonResult<Object> deserialize_value_object_json(JsonReader& reader);

// Each message's readers are instantiated once, in the files of its group, where the templates
// of catalog_*_internal.h are defined, by the two macros below; the readers of the others are
// called, not compiled again.
#define VELMORAN_DECLARE_CATALOG_READERS(message)                                   \
  extern template MpResult<message> deserialize_catalog_mp<message>(MsgpackInput&); \
  extern template JsonResult<message> deserialize_catalog_json<message>(JsonReader&);
VELMORAN_CATALOG_MESSAGES(VELMORAN_DECLARE_CATALOG_READERS)
#undef VELMORAN_DECLARE_CATALOG_READERS

// The JSON record engine's readers of the catalog types: a message in its two forms, and the
// oneof as a field ("null" leaves it unset).
template <CatalogMessage M>
struct JsonReadOf<M> {
  static JsonResult<M> read(JsonReader& reader) { return deserialize_catalog_json<M>(reader); }
};

template <>
struct JsonReadOf<Object> {
  static JsonResult<Object> read(JsonReader& reader) {
    TRY_ASSIGN(const bool null, read_json_null_ahead(reader));
    if (null) return Object{};
    return deserialize_value_object_json(reader);
  }
};

}  // namespace velmoran

// The instantiations of a message's readers, inside namespace velmoran.
#define VELMORAN_INSTANTIATE_MP_READER(message) \
  template MpResult<message> deserialize_catalog_mp<message>(MsgpackInput&);
#define VELMORAN_INSTANTIATE_JSON_READER(message) \
  template JsonResult<message> deserialize_catalog_json<message>(JsonReader&);
