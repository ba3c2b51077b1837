/*
 * Reads string arrays and blobs from JSON. For a blob, the variant index picks which payload
 * reader runs, and the one-member object must then close.
 */
#include "common/data_type/json/json_array_blob.h"

#include "common/codec/json_enum.h"
#include "common/data_type/json/json_value_records_internal.h"

namespace velmoran {

namespace {

JsonResult<BlobValue> read_blob_payload(JsonReader& reader, std::size_t variant) {
  BlobValue value;
  // Index 0 is Inline. Any other index takes the locator branch.
  if (variant == 0) {
    TRY_ASSIGN(std::vector<std::uint8_t> bytes, read_json_bytes<std::vector<std::uint8_t>>(reader));
    value.blob = InlineBlobValue{std::move(bytes)};
  } else {
    TRY_ASSIGN(const BlobLocator locator, JsonReadOf<BlobLocator>::read(reader));
    value.blob = locator;
  }
  return value;
}

}  // namespace

// Only a bare array is taken. The object form {"vals": [...]} is refused as a map.
JsonResult<StringArrayValue> deserialize_string_array_value_json(JsonReader& reader) {
  TRY_ASSIGN(std::vector<std::string> values, JsonReadOf<std::vector<std::string>>::read(reader));
  return StringArrayValue{std::move(values)};
}

// Both variants carry data, so a bare name fails; a second member fails after the payload.
JsonResult<BlobValue> deserialize_blob_value_json(JsonReader& reader) {
  // A bare "Inline" fails here, because both variants need a payload.
  TRY_ASSIGN(const std::size_t variant, read_json_payload_variant(reader, kBlobVariantNames));
  TRY_ASSIGN(BlobValue value, read_blob_payload(reader, variant));
  TRY(close_json_variant(reader, JsonVariantEnd::AtOffendingByte));
  return value;
}

}  // namespace velmoran
