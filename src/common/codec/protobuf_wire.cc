/*
 * Holds the out-of-line parts of the protobuf reader and writer. These are the slow paths of
 * varint and key decoding that the inline fast paths fall back to, the nested-length and
 * field-skip handling, and the building of every failure with its fixed description. The writer
 * side encodes keys and varints and appends length-delimited fields to its byte string.
 */
#include "common/codec/protobuf_wire.h"

#include <string>

namespace velmoran {
namespace {

// A 64-bit value needs ceil(64 / 7) = 10 groups of seven bits.
constexpr std::size_t kMaxVarintBytes = 10;

Failure<DecodeFailure> failure(std::string description) {
  return fail(DecodeFailure(std::move(description)));
}

}  // namespace

std::string_view wire_type_name(WireType type) {
  switch (type) {
    case WireType::Varint:
      return "Varint";
    case WireType::SixtyFourBit:
      return "SixtyFourBit";
    case WireType::LengthDelimited:
      return "LengthDelimited";
    case WireType::StartGroup:
      return "StartGroup";
    case WireType::EndGroup:
      return "EndGroup";
    case WireType::ThirtyTwoBit:
      return "ThirtyTwoBit";
  }
  // Reached only by a value outside the six enumerators.
  return "Varint";
}

DecodeResult<void> wire_type_mismatch(WireType actual, WireType expected) {
  std::string text = "invalid wire type: ";
  text.append(wire_type_name(actual)).append(" (expected ");
  text.append(wire_type_name(expected)).append(")");
  return failure(std::move(text));
}

DecodeResult<void> nesting_budget_used_up() { return failure("recursion limit reached"); }

DecodeResult<std::uint64_t> ProtobufReader::read_long_varint() {
  std::uint64_t value = 0;
  for (std::size_t count = 0; count < kMaxVarintBytes; ++count) {
    // Running out of bytes before a byte below 0x80 ends the varint leaves the loop and fails.
    if (position_ == buffer_.size()) break;
    const auto byte = static_cast<std::uint8_t>(buffer_[position_++]);
    // Groups are taken low first: the bytes ac 02 give 0x2c | 2 << 7 = 300.
    value |= std::uint64_t{byte & 0x7Fu} << (7 * count);
    if (byte < 0x80) {
      // The tenth byte holds only the top bit of 64; anything more overflows.
      if (count == kMaxVarintBytes - 1 && byte > 1) break;
      return value;
    }
  }
  // Also reached when ten bytes all carry the continuation bit.
  return failure("invalid varint");
}

DecodeResult<FieldKey> ProtobufReader::read_long_key() {
  TRY_ASSIGN(const std::uint64_t key, read_varint());
  // Keys wider than 32 bits are refused before they are split, so a tag is at most 2^29 - 1.
  if (key > 0xFFFFFFFFu) return failure("invalid key value: " + std::to_string(key));
  const std::uint64_t wire_type = key & 7u;
  if (wire_type > 5) return failure("invalid wire type value: " + std::to_string(wire_type));
  const auto tag = static_cast<std::uint32_t>(key >> 3);
  // The inline read_key sends every one-byte key below 8 here, so a tag of 0 is caught on this
  // path.
  if (tag == 0) return failure("invalid tag value: 0");
  return FieldKey{tag, static_cast<WireType>(wire_type)};
}

Failure<DecodeFailure> ProtobufReader::buffer_underflow() { return failure("buffer underflow"); }

DecodeResult<std::size_t> ProtobufReader::begin_nested() {
  TRY_ASSIGN(const std::uint64_t length, read_varint());
  // Comparing the length with the bytes that remain, instead of adding it to the position, cannot
  // wrap, and the end it returns never lies past the buffer.
  if (length > buffer_.size() - position_) return buffer_underflow();
  return position_ + static_cast<std::size_t>(length);
}

DecodeResult<void> ProtobufReader::nested_length_exceeded() {
  return failure("delimited length exceeded");
}

DecodeResult<void> ProtobufReader::skip_field(FieldKey key, int budget) {
  // Every skip, including a flat one, needs a budget above 0, so a budget of 0 refuses any field.
  TRY(check_nesting_budget(budget));
  switch (key.wire_type) {
    case WireType::Varint:
      TRY(read_varint());
      return {};
    case WireType::SixtyFourBit:
      TRY(take(8));
      return {};
    case WireType::ThirtyTwoBit:
      TRY(take(4));
      return {};
    case WireType::LengthDelimited:
      TRY(read_length_delimited());
      return {};
    case WireType::StartGroup:
      // Each inner field is skipped with one less budget. The loop ends at an end-group key for
      // the same tag or at a failure, including read_key failing at the end of the buffer.
      for (;;) {
        TRY_ASSIGN(const FieldKey inner, read_key());
        if (inner.wire_type == WireType::EndGroup) {
          if (inner.tag != key.tag) return failure("unexpected end group tag");
          return {};
        }
        TRY(skip_field(inner, budget - 1));
      }
    case WireType::EndGroup:
      return failure("unexpected end group tag");
  }
  return {};
}

void ProtobufWriter::write_varint(std::uint64_t value) {
  // Emits seven bits per byte, low group first, with the high bit set on all but the last byte:
  // 300 gives ac 02.
  while (value >= 0x80) {
    bytes_.push_back(static_cast<char>(static_cast<std::uint8_t>(value | 0x80)));
    value >>= 7;
  }
  bytes_.push_back(static_cast<char>(static_cast<std::uint8_t>(value)));
}

void ProtobufWriter::write_key(std::uint32_t tag, WireType type) {
  // For tag 2 and LengthDelimited this writes (2 << 3) | 2 = 0x12.
  write_varint((std::uint64_t{tag} << 3) | static_cast<std::uint64_t>(type));
}

void ProtobufWriter::write_varint_field(std::uint32_t tag, std::uint64_t value) {
  write_key(tag, WireType::Varint);
  write_varint(value);
}

void ProtobufWriter::write_bool_field(std::uint32_t tag, bool value) {
  write_varint_field(tag, value ? 1 : 0);
}

void ProtobufWriter::write_length_delimited_field(std::uint32_t tag, std::string_view bytes) {
  write_key(tag, WireType::LengthDelimited);
  write_varint(bytes.size());
  bytes_.append(bytes);
}

}  // namespace velmoran
