// Byte fixtures written so a reader can check them by eye, and the small mutations that turn
// one good input into a failure case.
//
// An annotated fixture is a sequence of hex pairs and quoted texts; blanks and line breaks
// separate them, and "#" starts a comment that runs to the end of the line:
//
//   hex_bytes(R"(81 a5 "Int64" 05   # fixmap 1, fixstr 5 + its bytes, fixint 5)")
//
// A quoted text stands for its own bytes (\" and \\ are its only escapes). An odd number of
// hex digits, an unterminated quote or any other character is a fault in the test, not a
// fixture: it throws, so the test that wrote it fails with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmoran::testing {

inline std::string hex_bytes(std::string_view annotated) {
  const auto fail = [&](std::string_view why, std::size_t at) {
    throw std::invalid_argument("hex_bytes: " + std::string(why) + " at offset " +
                                std::to_string(at) + " of \"" + std::string(annotated) + "\"");
  };
  const auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  std::size_t i = 0;
  while (i < annotated.size()) {
    const char c = annotated[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else if (c == '#') {
      while (i < annotated.size() && annotated[i] != '\n') ++i;
    } else if (c == '"') {
      const std::size_t start = i++;
      for (;;) {
        if (i >= annotated.size()) fail("unterminated quoted text", start);
        if (annotated[i] == '"') break;
        if (annotated[i] == '\\') {
          if (i + 1 >= annotated.size() || (annotated[i + 1] != '"' && annotated[i + 1] != '\\'))
            fail("unknown escape in quoted text", i);
          ++i;
        }
        bytes.push_back(annotated[i++]);
      }
      ++i;
    } else if (nibble(c) >= 0) {
      if (i + 1 >= annotated.size() || nibble(annotated[i + 1]) < 0) fail("odd hex digit", i);
      bytes.push_back(static_cast<char>(nibble(c) << 4 | nibble(annotated[i + 1])));
      i += 2;
    } else {
      fail("unexpected character", i);
    }
  }
  return bytes;
}

// A protobuf field of field number `number` and wire type 2 (length-delimited), holding `value`.
inline std::string protobuf_bytes_field(int number, std::string_view value) {
  std::string field(1, static_cast<char>(number << 3 | 2));
  for (std::size_t length = value.size();; length >>= 7) {
    if (length < 0x80) {
      field.push_back(static_cast<char>(length));
      break;
    }
    field.push_back(static_cast<char>(0x80 | (length & 0x7f)));
  }
  return field.append(value);
}

// The input with the byte at `at` xor-ed with `mask`.
inline std::string flip_byte(std::string_view good, std::size_t at, std::uint8_t mask = 0xff) {
  if (at >= good.size()) throw std::out_of_range("flip_byte: offset past the input");
  std::string bytes(good);
  bytes[at] = static_cast<char>(static_cast<std::uint8_t>(bytes[at]) ^ mask);
  return bytes;
}

// The first `keep` bytes of the input.
inline std::string truncated(std::string_view good, std::size_t keep) {
  if (keep > good.size()) throw std::out_of_range("truncated: longer than the input");
  return std::string(good.substr(0, keep));
}

// Every truncation of the input, then the input with each byte xor-ed with each of 0x01, 0x08,
// 0x80 and 0xff (a low bit, a protobuf key's lowest tag bit, a continuation bit, all bits):
// what a fast path is compared with its full decode on.
inline std::vector<std::string> byte_mutations(std::string_view good) {
  std::vector<std::string> mutations;
  for (std::size_t keep = 0; keep < good.size(); ++keep) mutations.push_back(truncated(good, keep));
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const std::uint8_t mask :
         {std::uint8_t{0x01}, std::uint8_t{0x08}, std::uint8_t{0x80}, std::uint8_t{0xff}}) {
      mutations.push_back(flip_byte(good, at, mask));
    }
  }
  return mutations;
}

// The input with `replacement` written over the bytes from `at` on.
inline std::string overwritten(std::string_view good, std::size_t at,
                               std::string_view replacement) {
  if (at > good.size() || replacement.size() > good.size() - at)
    throw std::out_of_range("overwritten: replacement runs past the input");
  std::string bytes(good);
  bytes.replace(at, replacement.size(), replacement);
  return bytes;
}

// The input with an unsigned length field of `width` bytes at `at` set to `value`, in
// little-endian (Arrow, flatbuffers) or big-endian (MessagePack) order.
inline std::string patched_le(std::string_view good, std::size_t at, std::size_t width,
                              std::uint64_t value) {
  std::string field(width, '\0');
  for (std::size_t i = 0; i < width; ++i) field[i] = static_cast<char>(value >> (8 * i) & 0xff);
  return overwritten(good, at, field);
}

inline std::string patched_be(std::string_view good, std::size_t at, std::size_t width,
                              std::uint64_t value) {
  std::string field(width, '\0');
  for (std::size_t i = 0; i < width; ++i)
    field[width - 1 - i] = static_cast<char>(value >> (8 * i) & 0xff);
  return overwritten(good, at, field);
}

}  // namespace velmoran::testing
