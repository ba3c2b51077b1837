/*
 * Cuts a text to a limit without splitting a UTF-8 character, and appends the part kept followed
 * by a mark giving the whole length.
 */
#include "common/text/text_excerpt.h"

#include <fmt/format.h>

#include <iterator>

namespace velmoran {
namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

}  // namespace

std::size_t excerpt_size(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t size = limit;
  // text[size] is the first byte left out; while it continues a character, the cut moves back. For
  // "a\xc3\xa9" at limit 2, the cut moves to 1.
  for (int back = 0; back < 3 && size > 0 && is_continuation_byte(text[size]); ++back) --size;
  return size;
}

void append_excerpt(std::string& out, std::string_view text, ExcerptWriter write,
                    std::size_t limit) {
  const std::size_t shown = excerpt_size(text, limit);
  write(out, text.substr(0, shown));
  if (shown < text.size()) fmt::format_to(std::back_inserter(out), "… ({} bytes)", text.size());
}

}  // namespace velmoran
