#include "common/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace velmoran {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::uint8_t byte_at(std::string_view bytes, std::size_t index) {
  return static_cast<std::uint8_t>(bytes[index]);
}

// The range the second byte of a sequence may take depends on the lead byte: this is what
// rules out overlong forms, surrogates and code points above U+10FFFF.
bool second_byte_fits(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return is_utf8_continuation_byte(second);
  }
}

std::size_t sequence_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;  // a continuation byte or a lead byte that no valid sequence starts with
}

struct Decoded {
  DecodedChar character;
  bool valid;
};

Decoded decode(std::string_view bytes) {
  if (bytes.empty()) return {{kReplacement, 0}, false};
  const std::uint8_t lead = byte_at(bytes, 0);
  const std::size_t length = sequence_length(lead);
  if (length == 1) return {{lead, 1}, true};
  if (length == 0) return {{kReplacement, 1}, false};
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // An invalid sequence is replaced as a whole up to the first byte that cannot
    // continue it (the maximal subpart), so the next character is not swallowed.
    if (i >= bytes.size()) return {{kReplacement, i}, false};
    const std::uint8_t next = byte_at(bytes, i);
    const bool fits = i == 1 ? second_byte_fits(lead, next) : is_utf8_continuation_byte(next);
    if (!fits) return {{kReplacement, i}, false};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {{code_point, length}, true};
}

}  // namespace

DecodedChar decode_utf8(std::string_view bytes) { return decode(bytes).character; }

bool is_valid_utf8(std::string_view bytes) { return valid_utf8_prefix(bytes) == bytes.size(); }

std::size_t valid_utf8_prefix(std::string_view bytes) {
  const std::size_t size = bytes.size();
  // Most texts are ASCII: skip runs of it eight bytes at a time before decoding.
  while (bytes.size() >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data(), sizeof word);
    if ((word & 0x8080808080808080u) != 0) break;
    bytes.remove_prefix(8);
  }
  while (!bytes.empty() && static_cast<unsigned char>(bytes.front()) < 0x80) bytes.remove_prefix(1);
  while (!bytes.empty()) {
    const Decoded decoded = decode(bytes);
    if (!decoded.valid) break;
    bytes.remove_prefix(decoded.character.length);
  }
  return size - bytes.size();
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_utf8_lossy(out, bytes);
  return out;
}

std::size_t append_utf8_lossy(std::string& out, std::string_view bytes, std::size_t stop) {
  const std::size_t size = bytes.size();
  while (!bytes.empty() && out.size() <= stop) {
    const Decoded decoded = decode(bytes);
    const std::size_t length = decoded.character.length;
    if (decoded.valid) {
      out.append(bytes.substr(0, length));
    } else {
      append_utf8(out, kReplacement);
    }
    bytes.remove_prefix(length);
  }
  return size - bytes.size();
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    code_point = kReplacement;
  }
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

}  // namespace velmoran
