// UUIDs: 16 bytes, shown in the 36-character hyphenated lower-case form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoran {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const Uuid&, const Uuid&) = default;
};

struct UuidValue {
  Uuid uuid;
  friend bool operator==(const UuidValue&, const UuidValue&) = default;
};

// 8-4-4-4-12 lower-case hexadecimal digits.
void append_uuid_text(std::string& out, const Uuid& uuid);
std::string uuid_text(const Uuid& uuid);

// Reads the hyphenated form (either case); anything else gives nothing.
std::optional<Uuid> parse_uuid(std::string_view text);
// Reads the textual forms of the UUID standard: hyphenated, simple (32 digits), braced
// ("{...}") or after the prefix "urn:uuid:"; anything else gives nothing.
std::optional<Uuid> parse_uuid_text(std::string_view text);

}  // namespace velmoran
