/*
 * Implements the per-type field readers. Each one checks the wire type from the key before
 * touching the buffer, then reads a varint, a fixed-width word or a length-delimited run and
 * stores it. Strings are checked as UTF-8 and bytes are not. read_string and read_bytes return
 * views into the reader's buffer, while merge_string and merge_bytes copy into their slot.
 */
#include "common/codec/protobuf_fields.h"

#include <bit>
#include <string_view>

#include "common/text/utf8.h"

namespace velmoran {
namespace {

// Shared by every varint overload, so a wire-type mismatch fails before any byte is consumed.
DecodeResult<std::uint64_t> read_varint_value(ProtobufReader& reader, WireType type) {
  TRY(expect_wire_type(type, WireType::Varint));
  return reader.read_varint();
}

}  // namespace

DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, std::uint32_t& slot) {
  TRY_ASSIGN(const std::uint64_t value, read_varint_value(reader, type));
  // Keeps the low 32 bits, so the varint 0x100000001 stores 1.
  slot = static_cast<std::uint32_t>(value);
  return {};
}

DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, std::uint64_t& slot) {
  TRY_ASSIGN(slot, read_varint_value(reader, type));
  return {};
}

DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, std::int32_t& slot) {
  TRY_ASSIGN(const std::uint64_t value, read_varint_value(reader, type));
  // A negative int32 arrives as a sign-extended 64-bit varint, and keeping the low 32 bits
  // restores it: 0xFFFFFFFFFFFFFFFF becomes 0xFFFFFFFF, which is -1.
  slot = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return {};
}

DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, std::int64_t& slot) {
  TRY_ASSIGN(const std::uint64_t value, read_varint_value(reader, type));
  slot = static_cast<std::int64_t>(value);
  return {};
}

DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, bool& slot) {
  TRY_ASSIGN(const std::uint64_t value, read_varint_value(reader, type));
  // Any non-zero varint, for example 2, reads as true.
  slot = value != 0;
  return {};
}

DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, float& slot) {
  TRY(expect_wire_type(type, WireType::ThirtyTwoBit));
  TRY_ASSIGN(const std::uint32_t bits, reader.read_fixed32());
  // The bits are assembled little-endian and then reinterpreted, so the bytes 00 00 80 3f give
  // 0x3F800000, which is 1.0f.
  slot = std::bit_cast<float>(bits);
  return {};
}

DecodeResult<void> merge_scalar(ProtobufReader& reader, WireType type, double& slot) {
  TRY(expect_wire_type(type, WireType::SixtyFourBit));
  TRY_ASSIGN(const std::uint64_t bits, reader.read_fixed64());
  slot = std::bit_cast<double>(bits);
  return {};
}

DecodeResult<std::string_view> read_string(ProtobufReader& reader, WireType type) {
  TRY(expect_wire_type(type, WireType::LengthDelimited));
  TRY_ASSIGN(const std::string_view bytes, reader.read_length_delimited());
  // By this point the payload has been consumed, so after this failure the reader stands past it.
  if (!is_valid_utf8(bytes)) {
    return fail(DecodeFailure("invalid string value: data is not UTF-8 encoded"));
  }
  return bytes;
}

DecodeResult<void> merge_string(ProtobufReader& reader, WireType type, std::string& slot) {
  TRY_ASSIGN(const std::string_view text, read_string(reader, type));
  // Replaces any earlier occurrence, so the last value of the field wins.
  slot.assign(text);
  return {};
}

DecodeResult<std::string_view> read_bytes(ProtobufReader& reader, WireType type) {
  TRY(expect_wire_type(type, WireType::LengthDelimited));
  return reader.read_length_delimited();
}

DecodeResult<void> merge_bytes(ProtobufReader& reader, WireType type, std::string& slot) {
  TRY_ASSIGN(const std::string_view bytes, read_bytes(reader, type));
  slot.assign(bytes);
  return {};
}

// Appends the elements of either encoding, so repeated occurrences of the field accumulate in wire
// order.
DecodeResult<void> merge_repeated_int32(ProtobufReader& reader, WireType type,
                                        std::vector<std::int32_t>& slot) {
  // Each element takes at least one byte of the run, so the list grows with the input.
  return read_repeated_int32(reader, type, [&slot](std::int32_t value) { slot.push_back(value); });
}

}  // namespace velmoran
