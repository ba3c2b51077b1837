/*
 * Writes and reads UUIDs as text. Parsing checks the 36-character hyphenated form digit by digit;
 * the other accepted forms are reduced to it, by dropping a URN prefix or braces or by inserting
 * the four hyphens, before that same check.
 */
#include "common/data_type/uuid_value.h"

#include <cstddef>

namespace velmoran {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool is_hyphen_position(std::size_t position) {
  return position == 8 || position == 13 || position == 18 || position == 23;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void append_uuid_text(std::string& out, const Uuid& uuid) {
  for (std::size_t i = 0; i < uuid.bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHexDigits[uuid.bytes[i] >> 4]);
    out.push_back(kHexDigits[uuid.bytes[i] & 0xf]);
  }
}

std::string uuid_text(const Uuid& uuid) {
  std::string out;
  append_uuid_text(out, uuid);
  return out;
}

std::optional<Uuid> parse_uuid(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Uuid uuid;
  std::size_t nibble = 0;
  for (std::size_t position = 0; position < text.size(); ++position) {
    if (is_hyphen_position(position)) {
      if (text[position] != '-') return std::nullopt;
      continue;
    }
    const int digit = hex_digit_value(text[position]);
    if (digit < 0) return std::nullopt;
    auto& byte = uuid.bytes[nibble / 2];
    // An even nibble sets the high half of its byte and an odd one adds the low half: "0f" gives
    // 0x00, then 0x0f.
    byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? digit << 4 : byte | digit);
    ++nibble;
  }
  return uuid;
}

std::optional<Uuid> parse_uuid_text(std::string_view text) {
  constexpr std::string_view kUrnPrefix = "urn:uuid:";
  if (text.starts_with(kUrnPrefix)) return parse_uuid(text.substr(kUrnPrefix.size()));
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    return parse_uuid(text.substr(1, 36));
  }
  // Any length other than 32 goes to parse_uuid, which refuses everything but 36.
  if (text.size() != 32) return parse_uuid(text);
  // The hyphens go in from the back, so that each position is one of the simple form.
  constexpr std::size_t kHyphenPositions[] = {20, 16, 12, 8};
  std::string hyphenated(text);
  // Inserting at 20, 16, 12 and 8 in that order leaves hyphens at 8, 13, 18 and 23, because each
  // insert shifts the hyphens after it right by one.
  for (const std::size_t position : kHyphenPositions) hyphenated.insert(position, 1, '-');
  return parse_uuid(hyphenated);
}

}  // namespace velmoran
