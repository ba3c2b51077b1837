// The MessagePack cursor shared by every MessagePack reader: one forward pass over a buffer
// the caller owns, at most one marker held back, a nesting budget, big-endian reads that
// check the end of the input, and str/bin payloads handed out as views without copying.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/codec/msgpack_error.h"

namespace velmoran {

// Marker families of the MessagePack format. The class of an integer is kept
// whatever its value: an int8 holding 3 is Signed, a uint64 holding 1 is Unsigned. The
// scalar classes come first.
enum class MarkerClass : std::uint8_t {
  Unsigned,  // positive fixint, uint8-64
  Signed,    // negative fixint, int8-64
  Float32,
  Float64,
  Nil,
  False,
  True,
  Str,
  Bin,
  Array,
  Map,
  Ext,
  Reserved,  // 0xc1, never used by the format
};

// The class of every marker byte, looked up rather than worked out for each value.
extern const std::array<MarkerClass, 256> kMarkerClasses;

struct Marker {
  std::uint8_t byte = 0;

  MarkerClass kind() const { return kMarkerClasses[byte]; }
  // Nil, booleans, integers and floats.
  bool is_scalar() const { return kind() <= MarkerClass::True; }
  // The payload width of a uint/int/float marker (0 for fixints, nil and booleans).
  std::size_t number_width() const {
    switch (byte) {
      case 0xcc:
      case 0xd0:
        return 1;
      case 0xcd:
      case 0xd1:
        return 2;
      case 0xce:
      case 0xd2:
      case 0xca:
        return 4;
      case 0xcf:
      case 0xd3:
      case 0xcb:
        return 8;
      default:
        return 0;
    }
  }
};

// How a str, bin, array, map or ext marker writes its element, entry or byte count: in the
// marker itself (`width` 0, the count in `fixed`), or as a big-endian number in the `width`
// bytes after it. Every reader of a length prefix, failing or not, goes through this.
struct LengthForm {
  std::uint8_t width = 0;
  std::uint32_t fixed = 0;
};

// The length form of a marker byte; nothing for markers without a length.
constexpr std::optional<LengthForm> length_form(std::uint8_t b) {
  if (b >= 0x80 && b <= 0x9f) return LengthForm{0, b & 0x0fu};  // fixmap, fixarray
  if (b >= 0xa0 && b <= 0xbf) return LengthForm{0, b & 0x1fu};  // fixstr
  switch (b) {
    case 0xd4:
      return LengthForm{0, 1};
    case 0xd5:
      return LengthForm{0, 2};
    case 0xd6:
      return LengthForm{0, 4};
    case 0xd7:
      return LengthForm{0, 8};
    case 0xd8:
      return LengthForm{0, 16};
    case 0xc4:
    case 0xc7:
    case 0xd9:
      return LengthForm{1, 0};
    case 0xc5:
    case 0xc8:
    case 0xda:
    case 0xdc:
    case 0xde:
      return LengthForm{2, 0};
    case 0xc6:
    case 0xc9:
    case 0xdb:
    case 0xdd:
    case 0xdf:
      return LengthForm{4, 0};
    default:
      return std::nullopt;
  }
}

// `width` bytes from `bytes` as one big-endian unsigned number (the caller has checked that
// they are there).
inline std::uint64_t big_endian_at(const char* bytes, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
  }
  return value;
}

// A length prefix as it stands in the bytes: its marker, the count, and the bytes of the
// prefix with the marker.
struct LengthPrefix {
  Marker marker;
  std::uint32_t length = 0;
  std::size_t size = 0;
};

// The decode state of one MessagePack document.
class MsgpackInput {
 public:
  static constexpr std::uint16_t kNestingBudget = 1024;

  explicit MsgpackInput(std::string_view bytes)
      : bytes_(bytes), reservation_budget_(bytes.size()) {}
  explicit MsgpackInput(std::span<const std::uint8_t> bytes)
      : MsgpackInput(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {}

  // The held-back marker if there is one, else the next byte.
  MpResult<Marker> take_marker() {
    if (holding_) {
      holding_ = false;
      return held_;
    }
    if (position_ >= bytes_.size()) return no_marker_left();
    return Marker{static_cast<std::uint8_t>(bytes_[position_++])};
  }
  // Hands a taken marker back to the next reader; at most one is held at a time.
  void put_back(Marker marker);

  // `width` (1, 2, 4 or 8) bytes as one big-endian unsigned number.
  MpResult<std::uint64_t> read_big_endian(std::size_t width) {
    if (remaining() < width) return input_ended();
    const std::uint64_t value = big_endian_at(bytes_.data() + position_, width);
    position_ += width;
    return value;
  }
  // The next `length` bytes, as a view into the caller's buffer.
  MpResult<std::string_view> take_bytes(std::uint64_t length);

  // The element, entry or byte count of a str, bin, array, map or ext marker: from the
  // marker for the fixed forms, else from the bytes that follow it.
  MpResult<std::uint32_t> read_length(Marker marker);
  // The length prefix at the start of `head`, for a fast path that scans the bytes itself:
  // nothing where the first byte is not a marker with a length or the prefix ends with
  // `head`. Never a failure; the full decode then says what is wrong.
  static std::optional<LengthPrefix> length_of(std::string_view head) {
    if (head.empty()) return std::nullopt;
    const Marker marker{static_cast<std::uint8_t>(head.front())};
    const std::optional<LengthForm> form = length_form(marker.byte);
    if (!form || head.size() <= form->width) return std::nullopt;
    if (form->width == 0) return LengthPrefix{marker, form->fixed, 1};
    const auto length = static_cast<std::uint32_t>(big_endian_at(head.data() + 1, form->width));
    return LengthPrefix{marker, length, 1u + form->width};
  }
  // The length prefix at the position, as `length_of` reads it; nothing while a marker is
  // held back.
  std::optional<LengthPrefix> peek_length() const {
    if (holding_) return std::nullopt;
    return length_of(unread());
  }
  // The payload of a str or bin marker, after its length.
  MpResult<std::string_view> read_str_or_bin(Marker marker);

  // Entering an array, map or ext lowers the budget; entering at 1 fails.
  MpResult<void> enter_level() {
    if (budget_ <= 1) return too_deep();
    --budget_;
    return {};
  }
  // The count of an array or map marker, read before its level is entered.
  MpResult<std::uint32_t> enter_container(Marker marker);
  void leave_level() { ++budget_; }

  // How many of `wanted` elements of `element_size` bytes a list whose count was just read
  // may reserve ahead: at most one per byte left, since every element takes one at least, and
  // at most what is left of the document's reservation budget, which it spends. The budget is
  // the document's own size in bytes, so the lists open at any time (each nested in the
  // first element of the one before) reserve no more than the input's size together; beyond
  // it a list grows only as its elements are read.
  std::size_t claim_reservation(std::size_t wanted, std::size_t element_size);

  // Chains of enumerations nested through one-entry maps take no level of the budget, so
  // they are bounded by a counter of their own with the same limit.
  MpResult<void> enter_variant_chain();
  void leave_variant_chain() { ++chain_budget_; }

  // The bytes not read yet, for a reader that scans the usual forms itself and then moves
  // past what it took with `advance` (no marker may be held back meanwhile).
  std::string_view unread() const { return bytes_.substr(position_); }
  void advance(std::size_t count) {
    assert(!holding_ && count <= remaining());
    position_ += count;
  }

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }
  bool holds_marker() const { return holding_; }
  std::uint16_t budget() const { return budget_; }

 private:
  // The failures of the inline reads above, built out of line.
  static MpResult<Marker> no_marker_left();
  static MpResult<std::uint64_t> input_ended();
  static MpResult<void> too_deep();

  std::string_view bytes_;
  std::size_t position_ = 0;
  Marker held_;
  bool holding_ = false;
  std::size_t reservation_budget_;
  std::uint16_t budget_ = kNestingBudget;
  std::uint16_t chain_budget_ = kNestingBudget;
};

}  // namespace velmoran
