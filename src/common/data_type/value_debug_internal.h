// The debug list forms of the array payloads' elements, which are also the arrays' display
// forms, shared by the display and the debug writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmoran {

// "[", the elements' debug forms separated by ", ", "]".
void append_debug_list(std::string& out, const std::vector<float>& elements);
void append_debug_list(std::string& out, const std::vector<std::int32_t>& elements);
void append_debug_list(std::string& out, const std::vector<std::int64_t>& elements);
void append_debug_list(std::string& out, const std::vector<std::string>& elements);

}  // namespace velmoran
