// The JSON reader of Value: an object of exactly one member whose key is the variant name and
// whose value the payload, or the bare string "None". Variant indexes have no JSON form.
#pragma once

#include <vector>

#include "common/codec/json_record.h"
#include "common/data_type/value.h"

namespace velmoran {

JsonResult<Value> deserialize_value_json(JsonReader& reader);

VELMORAN_JSON_READ_OF(Value, deserialize_value_json);

// The payload of a tagged value whose variant name has been read with its colon; None takes
// the literal null. The catalog kinds are read by the catalog readers (catalog_readers.h).
JsonResult<Value> deserialize_value_payload_json(JsonReader& reader, ValueKind kind);

}  // namespace velmoran
