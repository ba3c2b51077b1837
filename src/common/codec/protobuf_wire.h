// The protobuf binary wire format: a reader over one received message and a writer of
// request messages.
//
// Every read is checked against the whole top-level buffer; a nested message only records
// where it should end, and the merge of that message checks that its fields ended exactly
// there ("delimited length exceeded").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "common/codec/protobuf_decode_failure.h"

namespace velmoran {

enum class WireType : std::uint8_t {
  Varint = 0,
  SixtyFourBit = 1,
  LengthDelimited = 2,
  StartGroup = 3,
  EndGroup = 4,
  ThirtyTwoBit = 5,
};

// "Varint", "SixtyFourBit", "LengthDelimited", "StartGroup", "EndGroup", "ThirtyTwoBit".
std::string_view wire_type_name(WireType type);

struct FieldKey {
  std::uint32_t tag;
  WireType wire_type;
};

// The nesting budget of a top-level decode: merging a nested message or skipping an unknown
// field needs a budget above 0 and passes the budget less one inward.
inline constexpr int kProtobufNestingBudget = 100;

// The failures of the two checks below, built out of line.
DecodeResult<void> wire_type_mismatch(WireType actual, WireType expected);
DecodeResult<void> nesting_budget_used_up();

// "invalid wire type: {actual} (expected {expected})" unless they agree.
inline DecodeResult<void> expect_wire_type(WireType actual, WireType expected) {
  if (actual == expected) return {};
  return wire_type_mismatch(actual, expected);
}

// "recursion limit reached" when the budget is used up.
inline DecodeResult<void> check_nesting_budget(int budget) {
  if (budget > 0) return {};
  return nesting_budget_used_up();
}

class ProtobufReader {
 public:
  explicit ProtobufReader(std::string_view buffer) : buffer_(buffer) {}

  bool at_end() const { return position_ == buffer_.size(); }
  std::size_t position() const { return position_; }

  // At most 10 bytes; the 64 bits must not overflow ("invalid varint").
  DecodeResult<std::uint64_t> read_varint() {
    // Most varints of a result (keys, lengths, small numbers) are one byte: read inline.
    if (position_ < buffer_.size() && static_cast<std::uint8_t>(buffer_[position_]) < 0x80) {
      return std::uint64_t{static_cast<std::uint8_t>(buffer_[position_++])};
    }
    return read_long_varint();
  }
  // A key: "invalid key value: {}", "invalid wire type value: {}", "invalid tag value: 0".
  DecodeResult<FieldKey> read_key() {
    if (position_ < buffer_.size()) {
      const auto byte = static_cast<std::uint8_t>(buffer_[position_]);
      const auto wire_type = static_cast<std::uint8_t>(byte & 7u);
      if (byte < 0x80 && byte >= 8 && wire_type <= 5) {
        ++position_;
        return FieldKey{static_cast<std::uint32_t>(byte >> 3), static_cast<WireType>(wire_type)};
      }
    }
    return read_long_key();
  }
  // Little-endian fixed-width values ("buffer underflow").
  DecodeResult<std::uint32_t> read_fixed32() { return read_little_endian<std::uint32_t>(); }
  DecodeResult<std::uint64_t> read_fixed64() { return read_little_endian<std::uint64_t>(); }
  // A varint length and that many bytes ("buffer underflow"), viewing the buffer.
  DecodeResult<std::string_view> read_length_delimited() {
    TRY_ASSIGN(const std::uint64_t length, read_varint());
    return take(length);
  }

  // Reads the length of a nested run and gives the position where it must end.
  DecodeResult<std::size_t> begin_nested();
  // "delimited length exceeded" unless the reader stands exactly at `end`.
  DecodeResult<void> end_nested(std::size_t end) const {
    if (position_ == end) return {};
    return nested_length_exceeded();
  }

  // Skips the value of an unknown field by its wire type; a group up to its end-group key.
  DecodeResult<void> skip_field(FieldKey key, int budget);

 private:
  static DecodeResult<void> nested_length_exceeded();
  static Failure<DecodeFailure> buffer_underflow();
  DecodeResult<std::uint64_t> read_long_varint();
  DecodeResult<FieldKey> read_long_key();

  // Every field of a result is read through here: inline, its failure out of line.
  DecodeResult<std::string_view> take(std::uint64_t length) {
    if (length > buffer_.size() - position_) return buffer_underflow();
    const std::string_view bytes = buffer_.substr(position_, static_cast<std::size_t>(length));
    position_ += bytes.size();
    return bytes;
  }

  template <typename Unsigned>
  DecodeResult<Unsigned> read_little_endian() {
    TRY_ASSIGN(const std::string_view bytes, take(sizeof(Unsigned)));
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
      value |= static_cast<Unsigned>(Unsigned{static_cast<std::uint8_t>(bytes[i])} << (8 * i));
    }
    return value;
  }

  std::string_view buffer_;
  std::size_t position_ = 0;
};

// Appends protobuf fields to a message body.
class ProtobufWriter {
 public:
  void write_varint(std::uint64_t value);
  void write_key(std::uint32_t tag, WireType type);
  void write_varint_field(std::uint32_t tag, std::uint64_t value);
  void write_bool_field(std::uint32_t tag, bool value);
  void write_length_delimited_field(std::uint32_t tag, std::string_view bytes);

  const std::string& bytes() const& { return bytes_; }
  std::string bytes() && { return std::move(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace velmoran
