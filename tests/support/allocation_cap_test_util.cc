#include "support/allocation_cap_test_util.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace velmoran::testing {
namespace {

// 0: no cap. A replaced operator new can reach no other state than a global one.
std::atomic<std::size_t> largest_allowed{0};

bool over_cap(std::size_t size) {
  const std::size_t largest = largest_allowed.load(std::memory_order_relaxed);
  return largest != 0 && size > largest;
}

void* allocate(std::size_t size) {
  if (over_cap(size)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

AllocationCap::AllocationCap(std::size_t largest_bytes) { largest_allowed = largest_bytes; }

AllocationCap::~AllocationCap() { largest_allowed = 0; }

}  // namespace velmoran::testing

// The plain and nothrow forms and the deletes that free what they gave; the array and aligned
// forms are left to the runtime, whose own deletes free what those give.
void* operator new(std::size_t size) {
  if (void* block = velmoran::testing::allocate(size)) return block;
  throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return velmoran::testing::allocate(size);
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { std::free(block); }

void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
