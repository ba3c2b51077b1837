// The most the edited line holds. Without a bound, killing a line of yanked copies and
// yanking it again doubles the line with every pair of keys, so that a few hundred typed
// bytes would ask for gigabytes; a statement longer than this goes through -f or -q.
#pragma once

#include <cstddef>

namespace velmoran {

inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

}  // namespace velmoran
