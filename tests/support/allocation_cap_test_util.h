// A cap on what a step may hold, for tests of inputs larger than the memory left: while a cap
// is in force, an allocation on its thread that would hold more than the cap fails with
// std::bad_alloc, as it does when memory runs out. The sanitizers' own allocation limit cannot
// stand in for it, since their operator new ends the process instead of throwing. Both sit on
// the client's own batch budget, which every allocation passes through.
#pragma once

#include <cstddef>

#include "common/memory/batch_budget.h"

namespace velmoran::testing {

// A cap that the tests' inputs outgrow at once, and the size of such an input: reading it asks
// for more than the cap before long, in one block or by doubling a growing one.
inline constexpr std::size_t kAllocationCapBytes = std::size_t{16} << 20;
inline constexpr std::size_t kPastAllocationCapBytes = std::size_t{24} << 20;

// At most `bytes` held at once through the allocation functions on this thread, beyond what
// was held when it was made.
class AllocationCap {
 public:
  explicit AllocationCap(std::size_t bytes) : budget_({.bytes = bytes}) {}

 private:
  BatchBudget budget_;
};

// The most bytes held through the allocation functions on this thread at once since it was
// made, beyond those held then.
class AllocationPeak {
 public:
  AllocationPeak() : budget_({.bytes = static_cast<std::size_t>(-1)}) {}

  std::size_t bytes() const { return static_cast<std::size_t>(budget_.peak()); }

 private:
  BatchBudget budget_;
};

}  // namespace velmoran::testing
