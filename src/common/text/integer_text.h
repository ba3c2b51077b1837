// Integers in plain decimal, appended to a text without a temporary string.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>

namespace velmoran {

template <typename Integer>
void append_integer(std::string& out, Integer value) {
  char digits[24];
  char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  // By pointer and length: the iterator pair would take the general road of replace.
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace velmoran
