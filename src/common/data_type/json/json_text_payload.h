// JSON readers of the Value payloads written as strings: a UUID in a textual form of the UUID
// standard, and a decimal number.
#pragma once

#include "common/codec/json_record.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/uuid_value.h"

namespace velmoran {

// Hyphenated, simple (32 digits), braced, or after "urn:uuid:"; any other text fails at its
// closing quote.
JsonResult<UuidValue> deserialize_uuid_value_json(JsonReader& reader);
// Sign, digits with an optional point, an optional exponent, the scale kept ("1.50" has 2).
// Only a string is taken: a JSON number fails expecting "a number or formatted decimal string".
JsonResult<BigDecimalValue> deserialize_big_decimal_value_json(JsonReader& reader);

VELMORAN_JSON_READ_OF(UuidValue, deserialize_uuid_value_json);
VELMORAN_JSON_READ_OF(BigDecimalValue, deserialize_big_decimal_value_json);

}  // namespace velmoran
