// Test fixtures written as hex byte strings ("81 a5 49 6e"), blanks ignored.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmoran {

inline std::string hex_bytes(std::string_view hex) {
  const auto nibble = [](char c) {
    return static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  };
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); ++i) {
    if (hex[i] == ' ') continue;
    bytes.push_back(static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    ++i;
  }
  return bytes;
}

}  // namespace velmoran
