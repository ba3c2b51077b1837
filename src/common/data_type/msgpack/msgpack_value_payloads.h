// The payload readers of the value kinds from MessagePack: what follows the variant
// identifier of a Value in its one-entry-map form. One reader per kind, in kind order; the
// table is generated from value_kinds.def.
#pragma once

#include <span>

#include "common/codec/msgpack_input.h"
#include "common/data_type/value.h"

namespace velmoran {

using MsgpackPayloadReader = MpResult<Value> (*)(MsgpackInput&);

// The reader of each kind's payload, indexed by kind. None's payload is nil.
std::span<const MsgpackPayloadReader, kValueKindCount> msgpack_value_payload_readers();

}  // namespace velmoran
