#pragma once

#include <string_view>

namespace velmoran {

bool is_unicode_white_space(char32_t code_point);

// `text` without leading and trailing Unicode White_Space characters.
std::string_view trim_white_space(std::string_view text);

}  // namespace velmoran
