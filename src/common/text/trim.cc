#include "common/text/trim.h"

#include <unicode/uchar.h>

#include "common/text/utf8.h"

namespace velmoran {
namespace {

// The length of the White_Space character that ends `text`, or 0 when it ends otherwise.
std::size_t trailing_white_space_length(std::string_view text) {
  std::size_t start = text.size() - 1;
  // Step back over at most three continuation bytes to the start of the last character.
  while (start > 0 && text.size() - start < 4 && is_utf8_continuation_byte(text[start])) {
    --start;
  }
  const DecodedChar last = decode_utf8(text.substr(start));
  if (start + last.length != text.size()) return 0;
  return is_unicode_white_space(last.code_point) ? last.length : 0;
}

}  // namespace

bool is_unicode_white_space(char32_t code_point) {
  return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_WHITE_SPACE);
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const DecodedChar first = decode_utf8(text);
    if (!is_unicode_white_space(first.code_point)) break;
    text.remove_prefix(first.length);
  }
  return trim_trailing_white_space(text);
}

std::string_view trim_trailing_white_space(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = trailing_white_space_length(text);
    if (length == 0) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace velmoran
