// Trimming of the Unicode White_Space characters that surround a text.
#pragma once

#include <string_view>

namespace velmoran {

// The Unicode White_Space property: the ASCII blanks, NEL, no-break and other spaces, and the
// line and paragraph separators; not the zero width space.
bool is_unicode_white_space(char32_t code_point);

// `text` without leading and trailing Unicode White_Space characters.
std::string_view trim_white_space(std::string_view text);

// `text` without trailing Unicode White_Space characters: it looks at no more than those and
// the character before them.
std::string_view trim_trailing_white_space(std::string_view text);

}  // namespace velmoran
