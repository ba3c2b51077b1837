#include "common/text/display_width.h"

#include "common/text/unicode_properties.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

// A combining mark takes no column even where it is East Asian Wide (the combining kana
// voiced sound marks are), since it draws on the cell of the character before it.
std::size_t char_width(char32_t code_point) {
  // Table cells are mostly ASCII: answer it without the property lookups.
  if (code_point < 0x7F) return code_point >= 0x20 ? 1 : 0;
  if (is_zero_width(code_point)) return 0;
  if (is_east_asian_wide(code_point)) return 2;
  return 1;
}

}  // namespace

std::size_t display_width(std::string_view utf8) {
  std::size_t width = 0;
  while (!utf8.empty()) {
    const DecodedChar decoded = decode_utf8(utf8);
    width += char_width(decoded.code_point);
    utf8.remove_prefix(decoded.length);
  }
  return width;
}

}  // namespace velmoran
