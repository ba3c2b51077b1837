/*
 * Builds each kind of MessagePackError through named constructors and turns an error back into a
 * short diagnostic text. Every constructor starts from of_kind, so the fields its kind does not
 * use keep their defaults and the defaulted operator== compares two errors by kind and the one
 * field that kind sets. All text-bearing constructors (invalid_type, invalid_value,
 * invalid_length, unknown_variant, missing_field, duplicate_field) produce the Invalid kind with
 * wording from decode_texts, and message_pack_error_text hands that message back unchanged.
 */
#include "common/codec/msgpack_error.h"

#include <fmt/format.h>

#include <utility>

#include "common/codec/decode_texts.h"

namespace velmoran {

namespace {

// Leaves marker, count, at_marker and message at their defaults, so two errors of one kind built
// by different paths compare equal when their payload field matches.
MessagePackError of_kind(MessagePackErrorKind kind) {
  MessagePackError error;
  error.kind = kind;
  return error;
}

}  // namespace

MessagePackError MessagePackError::end_of_input(bool at_marker) {
  MessagePackError error = of_kind(MessagePackErrorKind::EndOfInput);
  error.at_marker = at_marker;
  return error;
}

MessagePackError MessagePackError::marker_mismatch(std::uint8_t marker) {
  MessagePackError error = of_kind(MessagePackErrorKind::MarkerMismatch);
  error.marker = marker;
  return error;
}

MessagePackError MessagePackError::count_mismatch(std::uint64_t count) {
  MessagePackError error = of_kind(MessagePackErrorKind::CountMismatch);
  error.count = count;
  return error;
}

MessagePackError MessagePackError::invalid_utf8() {
  return of_kind(MessagePackErrorKind::InvalidUtf8);
}

MessagePackError MessagePackError::nesting_too_deep() {
  return of_kind(MessagePackErrorKind::NestingTooDeep);
}

MessagePackError MessagePackError::invalid(std::string message) {
  MessagePackError error = of_kind(MessagePackErrorKind::Invalid);
  error.message = std::move(message);
  return error;
}

MessagePackError MessagePackError::invalid_type(std::string_view found, std::string_view expected) {
  return invalid(invalid_type_text(found, expected));
}

MessagePackError MessagePackError::invalid_value(std::string_view found,
                                                 std::string_view expected) {
  return invalid(invalid_value_text(found, expected));
}

MessagePackError MessagePackError::invalid_length(std::uint64_t present,
                                                  std::string_view length_text) {
  return invalid(invalid_length_text(present, length_text));
}

MessagePackError MessagePackError::unknown_variant(std::string_view name,
                                                   std::span<const std::string_view> names) {
  return invalid(unknown_variant_text(name, names));
}

MessagePackError MessagePackError::missing_field(std::string_view name) {
  return invalid(missing_field_text(name));
}

MessagePackError MessagePackError::duplicate_field(std::string_view name) {
  return invalid(duplicate_field_text(name));
}

std::string message_pack_error_text(const MessagePackError& error) {
  switch (error.kind) {
    case MessagePackErrorKind::EndOfInput:
      return "unexpected end of input";
    case MessagePackErrorKind::MarkerMismatch:
      // Two hex digits padded with zero, so marker 0x0a reads "unexpected marker 0x0a".
      return fmt::format("unexpected marker 0x{:02x}", error.marker);
    case MessagePackErrorKind::CountMismatch:
      return fmt::format("invalid length {}", error.count);
    case MessagePackErrorKind::InvalidUtf8:
      return "invalid UTF-8";
    case MessagePackErrorKind::NestingTooDeep:
      return "nesting too deep";
    case MessagePackErrorKind::Invalid:
      return error.message;
  }
  // Reached only for a kind byte that none of the cases names; such an error then reads as its
  // message, empty unless one was set.
  return error.message;
}

}  // namespace velmoran
