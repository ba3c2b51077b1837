/*
 * Splits a source at every ";" into trimmed, non-empty statement views.
 */
#include "main/statement_list.h"

#include "common/text/trim.h"

namespace velmoran {

std::vector<std::string_view> split_statements(std::string_view source) {
  std::vector<std::string_view> statements;
  while (true) {
    // With no ";" left, end is npos, so substr takes the rest and the loop returns after it.
    const std::size_t end = source.find(';');
    std::string_view statement = trim_white_space(source.substr(0, end));
    if (!statement.empty()) statements.push_back(statement);
    if (end == std::string_view::npos) return statements;
    source.remove_prefix(end + 1);
  }
}

}  // namespace velmoran
