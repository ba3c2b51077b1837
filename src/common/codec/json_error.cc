#include "common/codec/json_error.h"

#include <fmt/format.h>

#include "common/text/debug_escape.h"

namespace velmoran {

std::string json_error_written(const JsonError& error) {
  return fmt::format("Error({}, line: {}, column: {})", debug_quoted(error.text), error.line,
                     error.column);
}

std::string json_error_display(const JsonError& error) {
  if (error.line == 0) return error.text;
  return fmt::format("{} at line {} column {}", error.text, error.line, error.column);
}

}  // namespace velmoran
