// A source of several statements: the value of --query-input or the text of a --file file.
#pragma once

#include <string_view>
#include <vector>

namespace velmoran {

// The statements of `source`: cut at every ";" (inside quotes and comments as well, since the
// client does not parse the query language), each piece trimmed of Unicode White_Space, empty
// pieces dropped. The views point into `source`.
std::vector<std::string_view> split_statements(std::string_view source);

}  // namespace velmoran
