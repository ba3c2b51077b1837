// An input can ask for more memory than is left (a huge file, a huge line, a huge answer): an
// allocation that fails while it is read must be the failure of that read, not the end of the
// process.
#pragma once

#include <new>
#include <stdexcept>

#include "common/memory/batch_budget.h"

namespace velmoran {

// Runs `step`; an allocation that fails inside it, or a size beyond what a container can hold,
// gives `failed()` instead. What the step held is released by the unwinding before `failed`
// runs, so the failure is told with the memory back. The allocator's own failures are caught as
// well as the budget's refusals, outside gRPC's calls (AllocationFailuresCaught).
template <typename Step, typename Failed>
auto on_allocation_failure(Step&& step, Failed&& failed) -> decltype(step()) {
  try {
    const AllocationFailuresCaught caught;
    return step();
  } catch (const std::bad_alloc&) {
    return failed();
  } catch (const std::length_error&) {
    return failed();
  }
}

}  // namespace velmoran
