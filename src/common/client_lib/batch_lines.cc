/*
 * Formats the lines printed for a statement with fmt: one per batch with its rows and time, the
 * total followed by an empty line, and an error's status message.
 */
#include "common/client_lib/batch_lines.h"

#include <fmt/format.h>

namespace velmoran {

std::string batch_line(std::uint32_t batch, std::uint64_t rows, std::uint64_t elapsed_ms) {
  return fmt::format("batch@{} rows:{} spends: {}ms\n", batch, rows, elapsed_ms);
}

std::string total_lines(std::uint64_t rows, std::uint64_t elapsed_ms) {
  return fmt::format("total rows {} spends: {}ms\n\n", rows, elapsed_ms);
}

std::string error_line(std::string_view status_message) {
  return fmt::format("error: {}\n", status_message);
}

}  // namespace velmoran
