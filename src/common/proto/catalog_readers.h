// The readers of the catalog messages from MessagePack, one per message, all built from the
// message's field list. `PropertyMsg.default_value` leads back to `ValueMsg`, so the readers
// call one another; each keeps a small frame, so that the deepest input the MessagePack
// budget admits (1023 open containers) decodes on an ordinary thread stack.
#pragma once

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

}  // namespace velmoran
