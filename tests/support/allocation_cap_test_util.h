// A cap on the size of one allocation, for tests of inputs larger than the memory left: while
// a cap is in force, operator new refuses a request above it with std::bad_alloc, as it does
// when memory runs out. The sanitizers' own allocation limit cannot stand in for it, since
// their operator new ends the process instead of throwing. The same operator new counts what
// is held, for tests of the most that a step holds at once (AllocationPeak).
#pragma once

#include <cstddef>

namespace velmoran::testing {

// A cap that the tests' inputs outgrow at once, and the size of such an input: reading it asks
// for more than the cap before long, in one block or by doubling a growing one.
inline constexpr std::size_t kAllocationCapBytes = std::size_t{16} << 20;
inline constexpr std::size_t kPastAllocationCapBytes = std::size_t{24} << 20;

// Links the replacement operator new of allocation_cap_test_util.cc into the test program
// that uses it, where every allocation then goes through malloc. One cap at a time.
class AllocationCap {
 public:
  explicit AllocationCap(std::size_t largest_bytes);
  ~AllocationCap();
  AllocationCap(const AllocationCap&) = delete;
  AllocationCap& operator=(const AllocationCap&) = delete;
};

// The most bytes held through operator new at once since it was made, beyond those held then.
// One at a time, on one thread.
class AllocationPeak {
 public:
  AllocationPeak();
  ~AllocationPeak();
  AllocationPeak(const AllocationPeak&) = delete;
  AllocationPeak& operator=(const AllocationPeak&) = delete;

  std::size_t bytes() const;

 private:
  std::size_t start_;
};

}  // namespace velmoran::testing
