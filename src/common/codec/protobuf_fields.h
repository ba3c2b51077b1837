// Field values by protobuf type, read after their key: each checks the wire type first and
// merges the value into its slot the way a repeated occurrence of the field must (a
// singular value is replaced, a list is appended to).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec/protobuf_wire.h"

namespace velmoran {

// Varint scalars: int32 and uint32 take the low 32 bits; bool is any non-zero varint.
DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, std::uint32_t& slot);
DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, std::uint64_t& slot);
DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, std::int32_t& slot);
DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, std::int64_t& slot);
DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, bool& slot);
// Fixed-width little-endian IEEE 754.
DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, float& slot);
DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, double& slot);

// A `string`: "invalid string value: data is not UTF-8 encoded" unless valid UTF-8.
DecodeResult<void> merge_string(ProtobufReader& reader, WireType type, std::string& slot);
// The same checks, giving a view of the text in the reader's buffer.
DecodeResult<std::string_view> read_string(ProtobufReader& reader, WireType type);
// A `bytes` value, taken as it is.
DecodeResult<void> merge_bytes(ProtobufReader& reader, WireType type, std::string& slot);
// The same, giving a view of the bytes in the reader's buffer.
DecodeResult<std::string_view> read_bytes(ProtobufReader& reader, WireType type);

// A repeated int32, one varint element or a packed run of varints, each handed to
// `take(value)` as it is read.
template <typename Take>
DecodeResult<void> read_repeated_int32(ProtobufReader& reader, WireType type, Take&& take) {
  std::int32_t value = 0;
  if (type != WireType::LengthDelimited) {
    TRY(merge_scalar(reader, type, value));
    take(value);
    return {};
  }
  TRY_ASSIGN(const std::size_t end, reader.begin_nested());
  while (reader.position() < end) {
    TRY(merge_scalar(reader, WireType::Varint, value));
    take(value);
  }
  return reader.end_nested(end);
}

DecodeResult<void> merge_repeated_int32(ProtobufReader& reader, WireType type,
                                        std::vector<std::int32_t>& slot);

// Merges a nested message: checks the wire type and the budget, then hands every key
// inside the declared length to `merge_field(key, budget - 1)`.
template <typename MergeField>
DecodeResult<void> merge_nested(ProtobufReader& reader, WireType type, int budget,
                                MergeField&& merge_field) {
  TRY(expect_wire_type(type, WireType::LengthDelimited));
  TRY(check_nesting_budget(budget));
  TRY_ASSIGN(const std::size_t end, reader.begin_nested());
  while (reader.position() < end) {
    TRY_ASSIGN(const FieldKey key, reader.read_key());
    TRY(merge_field(key, budget - 1));
  }
  return reader.end_nested(end);
}

}  // namespace velmoran
