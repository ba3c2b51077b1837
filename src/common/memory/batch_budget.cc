#include "common/memory/batch_budget.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

#include "common/memory/memory_reserve.h"

namespace velmoran {
namespace {

// The budget in force on this thread, the innermost, and whether it may refuse. Plain
// pointers and flags, so that the allocation functions read them with no initialisation check.
thread_local BatchBudget* innermost = nullptr;
thread_local Refusals refusals = Refusals::All;
// Whether a guard of ours stands on this thread to catch an allocation that fails for real.
thread_local bool failures_caught = false;

// Whether `held` and `bytes` more stay within `limit`; `held` may be below zero.
bool within(std::int64_t held, std::size_t bytes, std::size_t limit) {
  if (held < 0) return bytes <= limit || bytes - limit <= static_cast<std::size_t>(-held);
  const auto now = static_cast<std::size_t>(held);
  return now <= limit && bytes <= limit - now;
}

// Whether the budget turns down `bytes` more, as far as this thread's refusals go; a refusal
// is counted as an allocation asked for.
bool refuses(BatchBudget& budget, std::size_t bytes) {
  if (refusals == Refusals::None) return false;
  if (budget.grants(bytes, refusals == Refusals::CountOnly)) return false;
  budget.count_refused();
  return true;
}

void* raw_allocate(std::size_t size, std::size_t alignment) noexcept {
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc asks for a size that is a multiple of the alignment, a power of two.
  const std::size_t rounded = (size + alignment - 1) & ~(alignment - 1);
  return rounded < size ? nullptr : std::aligned_alloc(alignment, rounded);
}

void* charged(BatchBudget* budget, void* block) noexcept {
  if (budget != nullptr && block != nullptr) budget->charge(malloc_usable_size(block));
  return block;
}

// For the nothrow forms: a caller that asked for them is ready for nullptr, wherever it is.
void* allocate(std::size_t size, std::size_t alignment) noexcept {
  BatchBudget* budget = innermost;
  if (budget != nullptr && refuses(*budget, size)) return nullptr;
  return charged(budget, raw_allocate(size, alignment));
}

// The allocator had no memory for a throwing form: the failure of the step that asked, where a
// guard of ours can catch it; elsewhere the reserve given back, one more try, or the end.
void* allocate_after_failure(std::size_t size, std::size_t alignment) {
  if (failures_caught && refusals != Refusals::None) throw std::bad_alloc();
  give_back_memory_reserve();
  if (void* block = raw_allocate(size, alignment)) return block;
  end_for_want_of_library_memory();
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  if (BatchBudget* budget = innermost) budget->release(malloc_usable_size(block));
  std::free(block);
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
  BatchBudget* budget = innermost;
  if (budget != nullptr && refuses(*budget, size)) throw std::bad_alloc();
  void* block = raw_allocate(size, alignment);
  if (block == nullptr) block = allocate_after_failure(size, alignment);
  return charged(budget, block);
}

}  // namespace

BatchBudget::BatchBudget(BatchBudgetLimits limits) : limits_(limits), outer_(innermost) {
  innermost = this;
}

BatchBudget::~BatchBudget() {
  if (innermost != this) std::abort();
  innermost = outer_;
}

namespace {

bool count_refuses(std::uint64_t asked, const BatchBudgetLimits& limits) {
  if (limits.count_refusal == CountRefusal::AtLimitOnly) return asked == limits.allocations;
  return asked >= limits.allocations;
}

}  // namespace

bool BatchBudget::grants(std::size_t bytes, bool count_only) const {
  for (const BatchBudget* budget = this; budget != nullptr; budget = budget->outer_) {
    const BatchBudgetLimits& limits = budget->limits_;
    if (count_only && !limits.count_refuses_unrefused) continue;
    if (count_refuses(budget->allocations_ + budget->refused_, limits)) return false;
    if (!count_only && !within(budget->held_, bytes, limits.bytes)) return false;
  }
  return true;
}

void BatchBudget::charge(std::size_t bytes) {
  for (BatchBudget* budget = this; budget != nullptr; budget = budget->outer_) {
    ++budget->allocations_;
    budget->held_ += static_cast<std::int64_t>(bytes);
    if (budget->held_ > budget->peak_) budget->peak_ = budget->held_;
  }
}

void BatchBudget::count_refused() {
  for (BatchBudget* budget = this; budget != nullptr; budget = budget->outer_) {
    ++budget->refused_;
  }
}

void BatchBudget::release(std::size_t bytes) {
  for (BatchBudget* budget = this; budget != nullptr; budget = budget->outer_) {
    budget->held_ -= static_cast<std::int64_t>(bytes);
  }
}

bool charge_to_batch(std::size_t bytes) noexcept {
  BatchBudget* budget = innermost;
  if (budget == nullptr) return true;
  if (refuses(*budget, bytes)) return false;
  budget->charge(bytes);
  return true;
}

void release_from_batch(std::size_t bytes) noexcept {
  if (BatchBudget* budget = innermost) budget->release(bytes);
}

UnrefusedAllocations::UnrefusedAllocations() : was_(refusals) {
  if (refusals == Refusals::All) refusals = Refusals::CountOnly;
}

UnrefusedAllocations::~UnrefusedAllocations() { refusals = was_; }

LibraryAllocations::LibraryAllocations() : was_(refusals) { refusals = Refusals::None; }

LibraryAllocations::~LibraryAllocations() { refusals = was_; }

AllocationFailuresCaught::AllocationFailuresCaught() : was_(failures_caught) {
  failures_caught = true;
}

AllocationFailuresCaught::~AllocationFailuresCaught() { failures_caught = was_; }

}  // namespace velmoran

// Every form of the replaceable global allocation functions, so that no caller escapes the
// budget: the array, nothrow and aligned forms as well as the plain one, and the deletes of
// each, sized or not. The client installs no new-handler, so a failure is told at once.
namespace {

constexpr std::size_t kPlain = 0;

std::size_t alignment_of(std::align_val_t alignment) { return static_cast<std::size_t>(alignment); }

}  // namespace

void* operator new(std::size_t size) { return velmoran::allocate_or_throw(size, kPlain); }
void* operator new[](std::size_t size) { return velmoran::allocate_or_throw(size, kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return velmoran::allocate(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return velmoran::allocate(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return velmoran::allocate_or_throw(size, alignment_of(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return velmoran::allocate_or_throw(size, alignment_of(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return velmoran::allocate(size, alignment_of(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return velmoran::allocate(size, alignment_of(alignment));
}

void operator delete(void* block) noexcept { velmoran::release(block); }
void operator delete[](void* block) noexcept { velmoran::release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { velmoran::release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { velmoran::release(block); }
void operator delete(void* block, std::size_t) noexcept { velmoran::release(block); }
void operator delete[](void* block, std::size_t) noexcept { velmoran::release(block); }
void operator delete(void* block, std::align_val_t) noexcept { velmoran::release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { velmoran::release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  velmoran::release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  velmoran::release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  velmoran::release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  velmoran::release(block);
}
