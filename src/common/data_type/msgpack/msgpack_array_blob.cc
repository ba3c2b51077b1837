/*
 * Reads the string-array, UUID, blob and byte-list payloads of the value model from a MessagePack
 * input, which each reader advances past what it reads. A failure comes back as an MpResult error
 * without throwing. The blob reader picks its payload by variant index. It reads either a byte
 * list, through the byte-list reader, or a BlobLocator record, through MsgpackReadOf.
 */
#include "common/data_type/msgpack/msgpack_array_blob.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/codec/decode_texts.h"
#include "common/codec/msgpack_enum.h"
#include "common/data_type/msgpack/msgpack_data_set.h"
#include "common/data_type/msgpack/msgpack_value_records_internal.h"
#include "common/text/utf8.h"

namespace velmoran {

namespace {

UuidValue uuid_from_bytes(std::string_view bytes) {
  UuidValue value;
  // Both callers check for exactly 16 bytes before this copy into the 16-byte UUID.
  std::copy(bytes.begin(), bytes.end(), value.uuid.bytes.begin());
  return value;
}

}  // namespace

MpResult<StringArrayValue> deserialize_string_array_value_mp(MsgpackInput& input) {
  TRY_ASSIGN(std::vector<std::string> values, deserialize_string_list_mp(input));
  return StringArrayValue{std::move(values)};
}

// A UUID is taken from bytes only, never parsed from its text form. A failure quotes at most an
// excerpt of a text offered instead (string_found_text) and the length of other bytes.
MpResult<UuidValue> deserialize_uuid_value_mp(MsgpackInput& input) {
  constexpr std::size_t kUuidBytes = 16;
  TRY_ASSIGN(const Marker marker, input.take_marker());
  const MarkerClass kind = marker.kind();
  // Only bin and str markers are accepted. Anything else, such as an array, fails with "expected
  // bytes".
  if (kind != MarkerClass::Bin && kind != MarkerClass::Str) {
    return fail(reject_marker(input, marker, "bytes"));
  }
  TRY_ASSIGN(const std::string_view bytes, input.read_str_or_bin(marker));
  if (kind == MarkerClass::Str) {
    // Text that is valid UTF-8 is taken as a UUID in text form and refused. The failure quotes at
    // most an excerpt of it.
    if (is_valid_utf8(bytes)) {
      return fail(MessagePackError::invalid_type(string_found_text(bytes), "bytes"));
    }
    // A str that is not UTF-8 but is not 16 bytes long fails as invalid UTF-8, not as a length
    // failure.
    if (bytes.size() != kUuidBytes) return fail(MessagePackError::invalid_utf8());
    return uuid_from_bytes(bytes);
  }
  if (bytes.size() != kUuidBytes) {
    // A bin of 15 bytes fails with "...expected 16 bytes, found 15".
    return fail(MessagePackError::invalid(fmt::format(
        "UUID parsing failed: invalid length: expected 16 bytes, found {}", bytes.size())));
  }
  return uuid_from_bytes(bytes);
}

MpResult<BlobValue> deserialize_blob_value_mp(MsgpackInput& input) {
  TRY_ASSIGN(const std::size_t variant, read_payload_variant(input, kBlobVariantNames));
  // Index 0 is the Inline payload; any other index that read_payload_variant accepts is read as a
  // locator.
  if (variant == 0) {
    TRY_ASSIGN(std::vector<std::uint8_t> bytes, deserialize_byte_list_mp(input));
    return BlobValue{InlineBlobValue{std::move(bytes)}};
  }
  TRY_ASSIGN(const BlobLocator locator, MsgpackReadOf<BlobLocator>::read(input));
  BlobValue value;
  value.blob.emplace<BlobLocator>(locator);
  return value;
}

MpResult<std::vector<std::uint8_t>> deserialize_byte_list_mp(MsgpackInput& input) {
  // Each element must fit a uint8_t, so 256 and -1 are refused.
  return read_number_list<std::uint8_t>(input);
}

}  // namespace velmoran
