// MessagePack readers of the text-array, blob, UUID and byte-list payloads of the value model;
// the numeric arrays and the blob locator are records read by their field lists
// (msgpack_value_records_internal.h).
#pragma once

#include <cstdint>
#include <vector>

#include "common/codec/msgpack_input.h"
#include "common/data_type/array_value.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/uuid_value.h"

namespace velmoran {

// The list of texts itself, no wrapper.
MpResult<StringArrayValue> deserialize_string_array_value_mp(MsgpackInput& input);
// A bin of exactly 16 bytes, or a str of 16 bytes that are not UTF-8.
MpResult<UuidValue> deserialize_uuid_value_mp(MsgpackInput& input);
// {"Inline": bytes} or {"Locator": {guid}}.
MpResult<BlobValue> deserialize_blob_value_mp(MsgpackInput& input);
// A bin, or an array of integers 0 to 255.
MpResult<std::vector<std::uint8_t>> deserialize_byte_list_mp(MsgpackInput& input);

}  // namespace velmoran
