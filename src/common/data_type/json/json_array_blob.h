// JSON readers of the numeric and text arrays and of blobs. An ArrayValue and a BlobLocator
// are records of one field ({"vals": [...]} or [[...]], {"guid": N} or [N]); a text array is
// a bare array of strings; a BlobValue is tagged, {"Inline": bytes} or {"Locator": locator}.
#pragma once

#include <cstdint>

#include "common/codec/json_record.h"
#include "common/data_type/array_value.h"
#include "common/data_type/blob_value.h"

namespace velmoran {

// One instance per element type: float, std::int32_t, std::int64_t.
template <typename T>
JsonResult<ArrayValue<T>> deserialize_array_value_json(JsonReader& reader);
JsonResult<StringArrayValue> deserialize_string_array_value_json(JsonReader& reader);
JsonResult<BlobLocator> deserialize_blob_locator_json(JsonReader& reader);
JsonResult<BlobValue> deserialize_blob_value_json(JsonReader& reader);

template <typename T>
struct JsonReadOf<ArrayValue<T>> {
  static JsonResult<ArrayValue<T>> read(JsonReader& reader) {
    return deserialize_array_value_json<T>(reader);
  }
};
VELMORAN_JSON_READ_OF(StringArrayValue, deserialize_string_array_value_json);
VELMORAN_JSON_READ_OF(BlobLocator, deserialize_blob_locator_json);
VELMORAN_JSON_READ_OF(BlobValue, deserialize_blob_value_json);

}  // namespace velmoran
