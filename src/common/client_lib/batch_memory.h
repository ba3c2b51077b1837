// A failed allocation while a batch is received, decoded or shown: server input can ask for
// more memory than the machine has (a huge table, a huge message), and that must end the
// batch with an error, not the process.
#pragma once

#include <utility>

#include "common/error/error_code.h"
#include "common/text/allocation_failure.h"
#include "common/text/result.h"

namespace velmoran {

inline ErrorCode batch_memory_error() {
  return ErrorCode::MemoryQuotaExceeded("not enough memory for the result batch");
}

// Runs `step` (→ Result<T>); an allocation that fails inside it, or a size beyond what a
// container can hold, gives batch_memory_error(). The memory of the step is released by the
// unwinding before the error is returned.
template <typename Step>
auto within_batch_memory(Step&& step) -> decltype(step()) {
  return on_allocation_failure(std::forward<Step>(step), [] { return fail(batch_memory_error()); });
}

}  // namespace velmoran
