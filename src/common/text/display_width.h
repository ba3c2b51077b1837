// The number of terminal columns a text takes.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmoran {

// Wide and fullwidth characters take 2; Mn, Me, Cf and control characters 0; all else 1.
std::size_t display_width(std::string_view utf8);

}  // namespace velmoran
