// Elapsed times vary from run to run: outputs compare whole once their times are masked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace velmoran::testing {

// Every "spends: {digits}ms" as "spends: Nms".
inline std::string masked_times(std::string_view text) {
  constexpr std::string_view kMarker = "spends: ";
  std::string masked;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(kMarker, from)) != std::string_view::npos;) {
    const std::size_t digits = at + kMarker.size();
    const std::size_t end = std::min(text.find_first_not_of("0123456789", digits), text.size());
    masked.append(text, from, digits - from);
    masked.append(end == digits ? "" : "N");
    from = end;
  }
  masked.append(text, from);
  return masked;
}

}  // namespace velmoran::testing
