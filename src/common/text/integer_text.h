// Integers in plain decimal, appended to a text without a temporary string.
#pragma once

#include <charconv>
#include <string>

namespace velmoran {

template <typename Integer>
void append_integer(std::string& out, Integer value) {
  char digits[24];
  char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace velmoran
