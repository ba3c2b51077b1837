/*
 * Reads MessagePack text and skips MessagePack values of any kind. read_text takes one marker and
 * accepts only str or bin. It returns a view into the input only when those bytes are valid UTF-8,
 * and read_owned_text copies that view. skip_value switches on the marker class, consuming lengths
 * and payloads and recursing through skip_container for arrays and maps. Each array, map or ext it
 * skips holds one nesting level on the input for the duration.
 */
#include "common/codec/msgpack_text.h"

#include "common/codec/msgpack_scalar.h"
#include "common/text/utf8.h"

namespace velmoran {

MpResult<std::string_view> read_text(MsgpackInput& input) {
  TRY_ASSIGN(const Marker marker, input.take_marker());
  const MarkerClass kind = marker.kind();
  if (kind != MarkerClass::Str && kind != MarkerClass::Bin) {
    // Nil, numbers, arrays, maps, ext and reserved markers all end here; the marker has already
    // been consumed.
    return fail(reject_marker(input, marker, "a string"));
  }
  TRY_ASSIGN(const std::string_view bytes, input.read_str_or_bin(marker));
  if (is_valid_utf8(bytes)) return bytes;
  // The error tells a str that is not UTF-8 apart from a bin that cannot stand in for a string.
  if (kind == MarkerClass::Str) return fail(MessagePackError::invalid_utf8());
  return fail(MessagePackError::invalid_value("byte array", "a string"));
}

MpResult<std::string> read_owned_text(MsgpackInput& input) {
  TRY_ASSIGN(const std::string_view text, read_text(input));
  return std::string(text);
}

namespace {

// Skips the `count` values (or, for a map, key-value pairs) of one container inside its
// level. Recursion is bounded by the nesting budget.
MpResult<void> skip_container(MsgpackInput& input, std::uint64_t values) {
  TRY(input.enter_level());
  for (std::uint64_t i = 0; i < values; ++i) TRY(skip_value(input));
  input.leave_level();
  return {};
}

}  // namespace

MpResult<void> skip_value(MsgpackInput& input) {
  TRY_ASSIGN(const Marker marker, input.take_marker());
  switch (marker.kind()) {
    case MarkerClass::Reserved:
      return fail(MessagePackError::marker_mismatch(marker.byte));
    case MarkerClass::Str:
    case MarkerClass::Bin: {
      TRY(input.read_str_or_bin(marker));
      return {};
    }
    case MarkerClass::Ext: {
      TRY_ASSIGN(const std::uint32_t length, input.read_length(marker));
      TRY(input.enter_level());
      // Widened to 64 bits so that a length of 0xFFFFFFFF plus the type byte cannot wrap to zero.
      TRY(input.take_bytes(std::uint64_t{length} + 1));  // the type byte, then the data
      input.leave_level();
      return {};
    }
    case MarkerClass::Array: {
      TRY_ASSIGN(const std::uint32_t count, input.read_length(marker));
      return skip_container(input, count);
    }
    case MarkerClass::Map: {
      TRY_ASSIGN(const std::uint32_t count, input.read_length(marker));
      // A map of three pairs is six values to skip, each key and each value in turn; the product
      // fits in 64 bits.
      return skip_container(input, std::uint64_t{count} * 2);
    }
    default: {
      // Every remaining marker class is a scalar that read_scalar consumes; its value is dropped.
      TRY(read_scalar(input, marker));
      return {};
    }
  }
}

}  // namespace velmoran
