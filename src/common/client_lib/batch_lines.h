// The timing lines of a statement, each ended by a line feed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmoran {

// "batch@{batch} rows:{rows} spends: {ms}ms"
std::string batch_line(std::uint32_t batch, std::uint64_t rows, std::uint64_t elapsed_ms);

// "total rows {rows} spends: {ms}ms", then an empty line.
std::string total_lines(std::uint64_t rows, std::uint64_t elapsed_ms);

// "error: {message}": the status message alone, without its code.
std::string error_line(std::string_view status_message);

}  // namespace velmoran
