/*
 * Builds the marker class table at compile time and holds the out-of-line parts of MsgpackInput. A
 * reader takes a marker, then asks read_length or read_str_or_bin for what follows; for an array
 * or map, enter_container reads the count before spending a nesting level, which the reader
 * returns with leave_level. Each byte read checks what is left before the position moves.
 */
#include "common/codec/msgpack_input.h"

#include <algorithm>
#include <cassert>

namespace velmoran {

namespace {

// The tests rely on their order: once 0x00-0x7f, 0xcc-0xcf, 0xd0-0xd3 and 0xe0 and above have
// returned, b <= 0x8f can only be fixmap 0x80-0x8f, b <= 0x9f only fixarray and b <= 0xbf only
// fixstr.
constexpr MarkerClass marker_class(std::uint8_t b) {
  if (b <= 0x7f || (b >= 0xcc && b <= 0xcf)) return MarkerClass::Unsigned;
  if (b >= 0xe0 || (b >= 0xd0 && b <= 0xd3)) return MarkerClass::Signed;
  if (b <= 0x8f || b == 0xde || b == 0xdf) return MarkerClass::Map;
  if (b <= 0x9f || b == 0xdc || b == 0xdd) return MarkerClass::Array;
  if (b <= 0xbf || (b >= 0xd9 && b <= 0xdb)) return MarkerClass::Str;
  switch (b) {
    case 0xc0:
      return MarkerClass::Nil;
    case 0xc1:
      return MarkerClass::Reserved;
    case 0xc2:
      return MarkerClass::False;
    case 0xc3:
      return MarkerClass::True;
    case 0xc4:
    case 0xc5:
    case 0xc6:
      return MarkerClass::Bin;
    case 0xca:
      return MarkerClass::Float32;
    case 0xcb:
      return MarkerClass::Float64;
    default:
      return MarkerClass::Ext;  // 0xc7-0xc9, 0xd4-0xd8
  }
}

constexpr std::array<MarkerClass, 256> marker_classes() {
  std::array<MarkerClass, 256> classes{};
  for (std::size_t b = 0; b < classes.size(); ++b) {
    classes[b] = marker_class(static_cast<std::uint8_t>(b));
  }
  return classes;
}

}  // namespace

// constinit makes the build refuse this definition unless marker_classes() runs entirely at
// compile time.
constinit const std::array<MarkerClass, 256> kMarkerClasses = marker_classes();

MpResult<Marker> MsgpackInput::no_marker_left() {
  return fail(MessagePackError::end_of_input(true));
}

void MsgpackInput::put_back(Marker marker) {
  assert(!holding_);
  held_ = marker;
  holding_ = true;
}

MpResult<std::uint64_t> MsgpackInput::input_ended() {
  return fail(MessagePackError::end_of_input());
}

// The comparison is made on the 64-bit length before the cast to size_t, so a length larger than
// the buffer fails as EndOfInput instead of being truncated.
MpResult<std::string_view> MsgpackInput::take_bytes(std::uint64_t length) {
  if (remaining() < length) return fail(MessagePackError::end_of_input());
  const std::string_view taken = bytes_.substr(position_, static_cast<std::size_t>(length));
  position_ += static_cast<std::size_t>(length);
  return taken;
}

// A marker without a length form is not expected here: the assert stops debug builds, while others
// get a count of 0. The widest prefix is 4 bytes, so the cast to 32 bits keeps the whole value.
MpResult<std::uint32_t> MsgpackInput::read_length(Marker marker) {
  const std::optional<LengthForm> form = length_form(marker.byte);
  if (!form) {
    assert(false && "marker without a length");
    return 0u;
  }
  if (form->width == 0) return form->fixed;
  TRY_ASSIGN(const std::uint64_t length, read_big_endian(form->width));
  return static_cast<std::uint32_t>(length);
}

MpResult<std::string_view> MsgpackInput::read_str_or_bin(Marker marker) {
  TRY_ASSIGN(const std::uint32_t length, read_length(marker));
  return take_bytes(length);
}

MpResult<void> MsgpackInput::too_deep() { return fail(MessagePackError::nesting_too_deep()); }

MpResult<std::uint32_t> MsgpackInput::enter_container(Marker marker) {
  TRY_ASSIGN(const std::uint32_t count, read_length(marker));
  TRY(enter_level());
  return count;
}

// Example: with 10 budget bytes and 10 left, claim_reservation(3, 4) gives min(3, 10, 10/4 = 2) =
// 2 and spends 8; an element_size of 0 divides by 1 and spends nothing.
std::size_t MsgpackInput::claim_reservation(std::size_t wanted, std::size_t element_size) {
  const std::size_t claimed =
      std::min({wanted, remaining(), reservation_budget_ / std::max<std::size_t>(element_size, 1)});
  reservation_budget_ -= claimed * element_size;
  return claimed;
}

// Same rule as enter_level: starting at kNestingBudget and refusing at 1 lets 1023 chained
// enumerations be open at once.
MpResult<void> MsgpackInput::enter_variant_chain() {
  if (chain_budget_ <= 1) return too_deep();
  --chain_budget_;
  return {};
}

}  // namespace velmoran
