// The one failure of every MessagePack decode. Readers pass it up unchanged; the caller
// that owns the document decides what becomes of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/text/result.h"

namespace velmoran {

enum class MessagePackErrorKind : std::uint8_t {
  EndOfInput,      // the buffer ends inside a marker, a length, a number or a payload
  MarkerMismatch,  // a marker the expected kind can never take, or 0xc1
  CountMismatch,   // an enumeration map of other than one entry; an array with surplus elements
  InvalidUtf8,     // a str whose bytes are not UTF-8 where text or a name is expected
  NestingTooDeep,  // the nesting budget is used up
  Invalid,         // any other broken rule; carries a message text
};

struct MessagePackError {
  MessagePackErrorKind kind = MessagePackErrorKind::Invalid;
  std::uint8_t marker = 0;  // MarkerMismatch: the marker byte
  std::uint64_t count = 0;  // CountMismatch: the entry count or the number of fields
  bool at_marker = false;   // EndOfInput: no byte was left for the marker itself
  std::string message;      // Invalid: the full message text

  static MessagePackError end_of_input(bool at_marker = false);
  static MessagePackError marker_mismatch(std::uint8_t marker);
  static MessagePackError count_mismatch(std::uint64_t count);
  static MessagePackError invalid_utf8();
  static MessagePackError nesting_too_deep();
  static MessagePackError invalid(std::string message);

  // "invalid type: {found}, expected {expected}"
  static MessagePackError invalid_type(std::string_view found, std::string_view expected);
  // "invalid value: {found}, expected {expected}"
  static MessagePackError invalid_value(std::string_view found, std::string_view expected);
  // "invalid length {present}, expected {length_text}"
  static MessagePackError invalid_length(std::uint64_t present, std::string_view length_text);
  // "unknown variant `{name}`, expected {the names}" with the names in backquotes: one alone,
  // two joined by " or ", more after "one of " joined by ", ".
  static MessagePackError unknown_variant(std::string_view name,
                                          std::span<const std::string_view> names);
  static MessagePackError missing_field(std::string_view name);
  static MessagePackError duplicate_field(std::string_view name);

  friend bool operator==(const MessagePackError&, const MessagePackError&) = default;
};

template <typename T>
using MpResult = Result<T, MessagePackError>;

// A failed result built out of line, so that the frames of readers that recurse through
// nested input hold no copies of the error.
template <typename T>
[[gnu::noinline]] MpResult<T> failed(MessagePackError&& error) {
  return fail(std::move(error));
}

// A short text of the failure for diagnostics: the message of `Invalid`, "unexpected end of
// input", "unexpected marker 0x{:02x}", "invalid length {}" for `CountMismatch`, "invalid
// UTF-8", "nesting too deep".
std::string message_pack_error_text(const MessagePackError& error);

}  // namespace velmoran
