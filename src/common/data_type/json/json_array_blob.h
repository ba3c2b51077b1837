// JSON readers of the text arrays and of blobs: a text array is a bare array of strings; a
// BlobValue is tagged, {"Inline": bytes} or {"Locator": locator}. The numeric arrays and the
// locator are records of one field ({"vals": [...]} or [[...]], {"guid": N} or [N]), read by
// their field lists (json_value_records_internal.h).
#pragma once

#include "common/codec/json_record.h"
#include "common/data_type/array_value.h"
#include "common/data_type/blob_value.h"

namespace velmoran {

JsonResult<StringArrayValue> deserialize_string_array_value_json(JsonReader& reader);
JsonResult<BlobValue> deserialize_blob_value_json(JsonReader& reader);

}  // namespace velmoran
