// The one bound on what a result batch may hold. No list of what a batch builds (cells,
// values, trees, buffers) can be complete, so the bound sits where everything passes: the
// global allocation functions, every form, whoever calls them. While a budget is in force on
// a thread, each allocation made there is charged to it, each block freed there is given back,
// and an allocation that would pass it fails as it fails when memory runs out (std::bad_alloc,
// or nullptr from the nothrow forms), so that the batch ends with its error and the process
// goes on.
//
// What it leaves out, by design: allocations on other threads (gRPC's own, which hold the
// connection, not the batch); memory taken without the allocation functions that its owner
// does not charge (charge_to_batch), as what gRPC's core takes with malloc as an answer arrives
// (the Arrow reader charges its mapped blocks and the decompressors' contexts); and
// blocks allocated before the budget and freed under it, which count as given back, so a batch
// may hold its budget beyond what it was handed. An allocation is granted by the size asked and
// charged by the size the allocator gives, so what is held may pass the limit by the rounding of
// the last block granted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace velmoran {

// The most a batch holds: the Arrow reader's account of 1 GiB, a row of 256 MiB, the table's
// held cells and written pieces of 4 MiB each, with room to spare for what converts and prints.
inline constexpr std::size_t kBatchBudgetBytes = std::size_t{2} << 30;

// What a budget grants: bytes held at once, and allocations in all. The count is the
// allocation-failure sweep's: it fails every allocation from a given one on.
struct BatchBudgetLimits {
  std::size_t bytes = kBatchBudgetBytes;
  std::uint64_t allocations = std::numeric_limits<std::uint64_t>::max();
};

// In force on the thread that makes it, until it ends; budgets made inside it charge it too.
// Made and ended on one thread, innermost first.
class BatchBudget {
 public:
  explicit BatchBudget(BatchBudgetLimits limits = {});
  ~BatchBudget();
  BatchBudget(const BatchBudget&) = delete;
  BatchBudget& operator=(const BatchBudget&) = delete;

  // Bytes held now, by the sizes the allocator gives: what was allocated here less what was
  // freed here, which may be below zero.
  std::int64_t held() const { return held_; }
  // The most held at once.
  std::int64_t peak() const { return peak_; }
  // The allocations made while it was in force.
  std::uint64_t allocations() const { return allocations_; }

  // Whether this budget and those around it grant one allocation more, of `bytes`.
  bool grants(std::size_t bytes) const;
  void charge(std::size_t bytes);
  void release(std::size_t bytes);

 private:
  BatchBudgetLimits limits_;
  std::int64_t held_ = 0;
  std::int64_t peak_ = 0;
  std::uint64_t allocations_ = 0;
  BatchBudget* outer_;
};

// Memory taken without the allocation functions (pages mapped, malloc called directly) is the
// batch's as well: its owner charges it to this thread's budget, and gives it back as it frees
// it. False where the budget refuses it, as it would refuse an allocation; true with no budget.
bool charge_to_batch(std::size_t bytes) noexcept;
void release_from_batch(std::size_t bytes) noexcept;

// Within it, allocations on this thread are charged but never refused: for code that cannot
// report a failed allocation, such as gRPC's as a call receives the answer. What it charges is
// the batch's all the same, and may leave no room for what follows.
class UnrefusedAllocations {
 public:
  UnrefusedAllocations();
  ~UnrefusedAllocations();
  UnrefusedAllocations(const UnrefusedAllocations&) = delete;
  UnrefusedAllocations& operator=(const UnrefusedAllocations&) = delete;

 private:
  bool was_refusing_;
};

}  // namespace velmoran
