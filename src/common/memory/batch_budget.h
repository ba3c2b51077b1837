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

// Which allocations the count refuses: every one from the limit on, or the one at the limit
// alone (the two modes of the allocation-failure sweep).
enum class CountRefusal { FromLimitOn, AtLimitOnly };

// What a budget grants: bytes held at once, and allocations in all, counted from 0 as they are
// asked for, refused ones included. The count is the allocation-failure sweep's.
struct BatchBudgetLimits {
  std::size_t bytes = kBatchBudgetBytes;
  std::uint64_t allocations = std::numeric_limits<std::uint64_t>::max();
  CountRefusal count_refusal = CountRefusal::FromLimitOn;
  // The count's refusals stand for the allocator itself failing, which no budget can suspend:
  // they apply within UnrefusedAllocations as well (never within LibraryAllocations). From the
  // limit on, that is an allocator that never grants again, which leaves no memory to tell even
  // the batch's failure: the sweep refuses so at the limit alone.
  bool count_refuses_unrefused = false;
};

// In force on the thread that makes it, until it ends; budgets made inside it charge it too.
// Made and ended on one thread, innermost first: ending another is a fault that aborts, since
// the thread would go on charging a budget that is gone.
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
  // The allocations granted while it was in force, and those refused.
  std::uint64_t allocations() const { return allocations_; }
  std::uint64_t refused() const { return refused_; }

  // Whether this budget and those around it grant one allocation more, of `bytes`; with
  // `count_only`, whether their counts do (within UnrefusedAllocations).
  bool grants(std::size_t bytes, bool count_only = false) const;
  // An allocation granted, of `bytes`, or one refused, which is counted all the same.
  void charge(std::size_t bytes);
  void count_refused();
  void release(std::size_t bytes);

 private:
  BatchBudgetLimits limits_;
  std::int64_t held_ = 0;
  std::int64_t peak_ = 0;
  std::uint64_t allocations_ = 0;
  std::uint64_t refused_ = 0;
  BatchBudget* outer_;
};

// Memory taken without the allocation functions (pages mapped, malloc called directly) is the
// batch's as well: its owner charges it to this thread's budget, and gives it back as it frees
// it. False where the budget refuses it, as it would refuse an allocation; true with no budget.
bool charge_to_batch(std::size_t bytes) noexcept;
void release_from_batch(std::size_t bytes) noexcept;

// How far the budgets of this thread may refuse an allocation.
enum class Refusals { All, CountOnly, None };

// Within it, the budget's bytes are charged but not refused: for a step of ours that must not
// stop halfway once begun, such as a table's second fill, which repeats what the first fill
// was granted, and for the few bytes that tell a batch's failure once its memory is back. A
// real allocation failure there is still a failure (std::bad_alloc), and so is the sweep's
// count (count_refuses_unrefused), which stands for one.
class UnrefusedAllocations {
 public:
  UnrefusedAllocations();
  ~UnrefusedAllocations();
  UnrefusedAllocations(const UnrefusedAllocations&) = delete;
  UnrefusedAllocations& operator=(const UnrefusedAllocations&) = delete;

 private:
  Refusals was_;
};

// Within it, nothing on this thread is refused, not even the sweep's count: for the calls of a
// library that cannot survive a failed allocation (gRPC's own, as a call sends and receives).
// What it takes is charged all the same, and may leave no room for what follows. Keep it to the
// library's calls alone.
class LibraryAllocations {
 public:
  LibraryAllocations();
  ~LibraryAllocations();
  LibraryAllocations(const LibraryAllocations&) = delete;
  LibraryAllocations& operator=(const LibraryAllocations&) = delete;

 private:
  Refusals was_;
};

// Within it, this thread runs a step of the client's own under a guard that catches a failed
// allocation (on_allocation_failure, the process entry's): an allocation that fails for real,
// the allocator having no memory, throws std::bad_alloc there as a refusal does. Everywhere else
// no throw can be caught without passing frames that cannot unwind: gRPC's threads run no step
// of ours, and neither do the threads that only wait on gRPC for us; within LibraryAllocations
// gRPC's frames lie between the failure and the guard. There the allocation functions give back
// the reserve and try once more (memory_reserve.h), and past that end the process with a line.
// Where the guard stands is what decides, not which thread: only there does a throw reach a catch.
// The budgets' refusals throw wherever they are in force (LibraryAllocations aside).
class AllocationFailuresCaught {
 public:
  AllocationFailuresCaught();
  ~AllocationFailuresCaught();
  AllocationFailuresCaught(const AllocationFailuresCaught&) = delete;
  AllocationFailuresCaught& operator=(const AllocationFailuresCaught&) = delete;

 private:
  bool was_;
};

}  // namespace velmoran
