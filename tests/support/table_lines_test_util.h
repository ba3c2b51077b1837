// Test helper: the expected output of a rendered table, one argument per line.
#pragma once

#include <initializer_list>
#include <string>

namespace velmoran::testing {

// Every line ended by a line feed, as the table printer writes them.
inline std::string table_lines(std::initializer_list<const char*> all) {
  std::string out;
  for (const char* line : all) out.append(line).append("\n");
  return out;
}

}  // namespace velmoran::testing
