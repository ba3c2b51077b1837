#include "support/allocation_cap_test_util.h"

#include <malloc.h>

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

// What operator new holds, by the sizes malloc gives, and the most since the peak was reset.
std::atomic<std::size_t> held_bytes{0};
std::atomic<std::size_t> most_held_bytes{0};

void count_allocated(void* block) {
  const std::size_t held =
      held_bytes.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
  std::size_t most = most_held_bytes.load(std::memory_order_relaxed);
  while (held > most && !most_held_bytes.compare_exchange_weak(most, held)) {
  }
}

void* allocate(std::size_t size) {
  if (over_cap(size)) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) count_allocated(block);
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  held_bytes.fetch_sub(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

AllocationCap::AllocationCap(std::size_t largest_bytes) { largest_allowed = largest_bytes; }

AllocationCap::~AllocationCap() { largest_allowed = 0; }

AllocationPeak::AllocationPeak() : start_(held_bytes.load()) { most_held_bytes = start_; }

AllocationPeak::~AllocationPeak() = default;

std::size_t AllocationPeak::bytes() const { return most_held_bytes.load() - start_; }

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

void operator delete(void* block) noexcept { velmoran::testing::release(block); }

void operator delete(void* block, std::size_t) noexcept { velmoran::testing::release(block); }

void operator delete(void* block, const std::nothrow_t&) noexcept {
  velmoran::testing::release(block);
}
