// Feeds arbitrary text to the statement splitting: every statement is a non-empty view into
// the source, in order, and none holds the separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "main/statement_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const char* next = source.data();
  for (const std::string_view statement : velmoran::split_statements(source)) {
    const bool inside = statement.data() >= next &&
                        statement.data() + statement.size() <= source.data() + source.size();
    if (!inside || statement.empty() || statement.find(';') != std::string_view::npos) {
      std::abort();
    }
    next = statement.data() + statement.size();
  }
  return 0;
}
