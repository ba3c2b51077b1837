// UTF-8 validation, decoding and lossy repair of text that comes from outside.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmoran {

bool is_valid_utf8(std::string_view bytes);
// How many of the first bytes are whole valid characters: all of them for valid UTF-8, and
// otherwise up to the first sequence that is invalid or cut off by the end.
std::size_t valid_utf8_prefix(std::string_view bytes);

// The bytes with every invalid sequence replaced by U+FFFD (maximal subpart rule).
std::string utf8_lossy(std::string_view bytes);
// Appends them so, and gives how many of `bytes` it read. Nothing more is appended once `out`
// holds more than `stop` bytes: a replacement writes three bytes for one, so that a writer
// with a bound stops within one character of it (four bytes at the most) and may go on later
// from the bytes it did not read.
std::size_t append_utf8_lossy(std::string& out, std::string_view bytes,
                              std::size_t stop = std::string::npos);

struct DecodedChar {
  char32_t code_point;  // U+FFFD for an invalid sequence
  std::size_t length;   // bytes consumed, at least 1 unless the input was empty
};

// Decodes the character at the start of `bytes`; an empty input gives U+FFFD of length 0.
DecodedChar decode_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

// A byte of the form 10xxxxxx, which only continues a character and never starts one.
constexpr bool is_utf8_continuation_byte(unsigned char byte) { return (byte & 0xC0) == 0x80; }
constexpr bool is_utf8_continuation_byte(char byte) {
  return is_utf8_continuation_byte(static_cast<unsigned char>(byte));
}

}  // namespace velmoran
