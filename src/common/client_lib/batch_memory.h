// A batch's memory: server input can ask for more than the machine has (a huge table, a huge
// message, a small cell that expands without end), and that must end the batch with an error,
// not the process.
#pragma once

#include "common/error/error_code.h"
#include "common/memory/allocation_failure.h"
#include "common/memory/batch_budget.h"
#include "common/text/result.h"

namespace velmoran {

// The failure is told once what failed is released, in a few bytes that the budgets charge
// but do not refuse: a budget spent, or a count that refuses from a point on, must not keep the
// failure from being told. The allocator failing in earnest still refuses them.
inline ErrorCode batch_memory_error() {
  const UnrefusedAllocations telling;
  return ErrorCode::MemoryQuotaExceeded("not enough memory for the result batch");
}

// Runs `step` (→ Result<T>); an allocation that fails inside it, or a size beyond what a
// container can hold, gives `make_error()` instead, made once the step's memory is back.
template <typename Step, typename MakeError>
auto on_memory_failure(Step&& step, MakeError&& make_error) -> decltype(step()) {
  return on_allocation_failure(step,
                               [&make_error]() -> decltype(step()) { return fail(make_error()); });
}

// Runs `step` (→ Result<T>) under a budget of `limits` (BatchBudget); an allocation that
// passes it or fails otherwise, or a size beyond what a container can hold, gives
// batch_memory_error(). The memory of the step is released by the unwinding, and the budget
// has ended, before the error is made.
template <typename Step>
auto within_batch_memory(Step&& step, BatchBudgetLimits limits = {}) -> decltype(step()) {
  return on_memory_failure(
      [&]() -> decltype(step()) {
        const BatchBudget budget(limits);
        return step();
      },
      batch_memory_error);
}

}  // namespace velmoran
