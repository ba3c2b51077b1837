// The run's own steps (the options, the login, the shell's entries, the logout) allocate too,
// outside any batch: one that finds no memory left ends the run, or in the shell the statement,
// with a memory error as a batch does, never the process.
#pragma once

#include <string_view>

#include "common/error/error_code.h"
#include "common/memory/batch_budget.h"

namespace velmoran {

// Made in a few bytes that the budgets charge but do not refuse, as the batch's error is
// (batch_memory.h): a count that refuses from a point on must not keep the failure from being
// told.
inline ErrorCode run_memory_error() {
  const UnrefusedAllocations telling;
  return ErrorCode::MemoryQuotaExceeded("not enough memory for the client's own steps");
}

// The final report when even its own text cannot be made: fixed, so that it needs no memory.
inline constexpr std::string_view kUnformattedMemoryReport =
    "Error: MemoryQuotaExceeded(\"not enough memory to tell the run's error\")\n";

}  // namespace velmoran
