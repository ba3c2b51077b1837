#include "common/memory/batch_budget.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/memory/allocation_failure.h"

namespace velmoran {
namespace {

constexpr std::size_t kBlock = 4096;

// Keeps the compiler from eliding a pair of new and delete.
void* volatile sink = nullptr;

TEST(BatchBudget, ChargesWhatIsHeldAndGivesBackWhatIsFreed) {
  const BatchBudget budget({.bytes = 1 << 20});
  auto block = std::make_unique<char[]>(kBlock);
  EXPECT_GE(budget.held(), static_cast<std::int64_t>(kBlock));
  const std::int64_t with_block = budget.held();
  block.reset();
  EXPECT_EQ(budget.held(), 0);
  EXPECT_EQ(budget.peak(), with_block);
  EXPECT_EQ(budget.allocations(), 1u);
}

TEST(BatchBudget, AnAllocationThatFitsExactlyPassesAndOneByteMoreFails) {
  const BatchBudget budget({.bytes = kBlock});
  auto fits = std::make_unique<char[]>(kBlock);
  sink = fits.get();
  fits.reset();
  EXPECT_THROW(sink = ::operator new(kBlock + 1), std::bad_alloc);
  EXPECT_EQ(::operator new(kBlock + 1, std::nothrow), nullptr);
}

// Every form of the allocation functions is charged, and refused past the budget.
TEST(BatchBudget, EveryFormIsChargedAndRefused) {
  constexpr std::size_t kOver = 2 * kBlock;
  const auto aligned = std::align_val_t{256};
  const BatchBudget budget({.bytes = kBlock});
  EXPECT_THROW(sink = ::operator new(kOver), std::bad_alloc);
  EXPECT_THROW(sink = ::operator new[](kOver), std::bad_alloc);
  EXPECT_THROW(sink = ::operator new(kOver, aligned), std::bad_alloc);
  EXPECT_THROW(sink = ::operator new[](kOver, aligned), std::bad_alloc);
  EXPECT_EQ(::operator new(kOver, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](kOver, std::nothrow), nullptr);
  EXPECT_EQ(::operator new(kOver, aligned, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](kOver, aligned, std::nothrow), nullptr);

  void* block = ::operator new[](64, aligned);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 256, 0u);
  EXPECT_GE(budget.held(), 64);
  ::operator delete[](block, aligned);
  EXPECT_EQ(budget.held(), 0);
  EXPECT_EQ(budget.allocations(), 1u);
}

TEST(BatchBudget, AnInnerBudgetChargesTheOuterAndIsRefusedByIt) {
  const BatchBudget outer({.bytes = kBlock});
  std::string kept(kBlock / 2, 'k');
  {
    const BatchBudget inner({.bytes = 4 * kBlock});
    EXPECT_THROW(std::string(kBlock, 'x'), std::bad_alloc);
    const std::string fits(kBlock / 4, 'y');
    EXPECT_EQ(outer.allocations(), 2u);
    EXPECT_EQ(inner.allocations(), 1u);
  }
  EXPECT_LT(outer.held(), static_cast<std::int64_t>(kBlock));
}

TEST(BatchBudget, AllocationsFailFromTheCountOnAndTheBudgetEndsWithItsScope) {
  {
    const BatchBudget budget({.allocations = 2});
    std::vector<std::unique_ptr<int>> made;
    made.push_back(std::make_unique<int>(1));  // the vector's block and the int
    EXPECT_THROW(made.push_back(std::make_unique<int>(2)), std::bad_alloc);
    EXPECT_THROW(sink = new int(3), std::bad_alloc);
  }
  const std::unique_ptr<int> after = std::make_unique<int>(4);
  EXPECT_EQ(*after, 4);
}

TEST(BatchBudget, UnrefusedAllocationsAreChargedAndLeaveNoRoomAfter) {
  const BatchBudget budget({.bytes = kBlock});
  std::unique_ptr<char[]> past;
  {
    const UnrefusedAllocations unrefused;
    past = std::make_unique<char[]>(2 * kBlock);
  }
  EXPECT_GE(budget.held(), static_cast<std::int64_t>(2 * kBlock));
  EXPECT_THROW(sink = ::operator new(1), std::bad_alloc);
  past.reset();
  const auto room = std::make_unique<char[]>(kBlock / 2);
  EXPECT_GE(budget.held(), static_cast<std::int64_t>(kBlock / 2));
}

// A block made before the budget and freed under it is given back: the budget bounds what its
// scope holds beyond what it was handed.
TEST(BatchBudget, ABlockFreedFromBeforeCountsAsGivenBack) {
  auto before = std::make_unique<char[]>(kBlock);
  const BatchBudget budget({.bytes = kBlock});
  before.reset();
  EXPECT_LE(budget.held(), -static_cast<std::int64_t>(kBlock));
  const auto twice = std::make_unique<char[]>(2 * kBlock - 64);
  EXPECT_THROW(sink = ::operator new(kBlock), std::bad_alloc);
}

TEST(BatchBudget, MemoryTakenWithoutTheAllocationFunctionsIsChargedByItsOwner) {
  EXPECT_TRUE(charge_to_batch(std::size_t{1} << 40));  // no budget: nothing to refuse
  release_from_batch(std::size_t{1} << 40);
  const BatchBudget budget({.bytes = kBlock});
  EXPECT_TRUE(charge_to_batch(kBlock));
  EXPECT_EQ(budget.held(), static_cast<std::int64_t>(kBlock));
  EXPECT_FALSE(charge_to_batch(1));
  EXPECT_THROW(sink = ::operator new(1), std::bad_alloc);
  release_from_batch(kBlock);
  EXPECT_EQ(budget.held(), 0);
  EXPECT_TRUE(charge_to_batch(1));
  release_from_batch(1);
}

// For each of `count` small allocations in a row, '+' where it is granted and '-' where it is
// refused; kept short enough to need no allocation of its own.
std::string granted_in_a_row(int count) {
  std::string granted;
  for (int i = 0; i < count; ++i) {
    void* block = ::operator new(16, std::nothrow);
    granted += block != nullptr ? '+' : '-';
    ::operator delete(block);
  }
  return granted;
}

TEST(BatchBudget, TheCountRefusesEveryAllocationFromItsLimitOnOrTheOneAtItAlone) {
  struct Case {
    CountRefusal mode;
    std::string granted;
    std::uint64_t allocations;
    std::uint64_t refused;
  };
  const Case cases[] = {
      {CountRefusal::FromLimitOn, "++---", 2, 3},
      {CountRefusal::AtLimitOnly, "++-++", 4, 1},
  };
  for (const Case& c : cases) {
    const BatchBudget budget({.allocations = 2, .count_refusal = c.mode});
    EXPECT_EQ(granted_in_a_row(5), c.granted);
    EXPECT_EQ(budget.allocations(), c.allocations);
    EXPECT_EQ(budget.refused(), c.refused);
  }
}

// Memory its owner charges is counted as an allocation, and refused by the count as one.
TEST(BatchBudget, TheCountRefusesMemoryChargedByItsOwner) {
  const BatchBudget budget({.allocations = 1, .count_refusal = CountRefusal::AtLimitOnly});
  EXPECT_TRUE(charge_to_batch(kBlock));
  EXPECT_FALSE(charge_to_batch(kBlock));
  EXPECT_TRUE(charge_to_batch(kBlock));
  release_from_batch(2 * kBlock);
  EXPECT_EQ(budget.allocations(), 2u);
  EXPECT_EQ(budget.refused(), 1u);
}

// Within UnrefusedAllocations no byte limit refuses (the inner budget grants none); a count
// refuses there where it stands for the allocator failing, in the inner budget or the outer.
TEST(BatchBudget, WithinUnrefusedAllocationsOnlyACountThatStandsForTheAllocatorRefuses) {
  struct Case {
    bool outer_refuses_unrefused;
    bool inner_refuses_unrefused;
    std::string granted;
  };
  const Case cases[] = {
      {false, false, "++++"},
      {false, true, "+---"},
      {true, false, "++--"},
  };
  for (const Case& c : cases) {
    const BatchBudget outer(
        {.allocations = 2, .count_refuses_unrefused = c.outer_refuses_unrefused});
    const BatchBudget inner(
        {.bytes = 0, .allocations = 1, .count_refuses_unrefused = c.inner_refuses_unrefused});
    const UnrefusedAllocations unrefused;
    EXPECT_EQ(granted_in_a_row(4), c.granted)
        << "outer " << c.outer_refuses_unrefused << ", inner " << c.inner_refuses_unrefused;
  }
}

// Nothing refuses within LibraryAllocations, not even a count that stands for the allocator,
// nor inside an UnrefusedAllocations made within it; what it takes is charged, and the
// refusals are back once it ends.
TEST(BatchBudget, LibraryAllocationsRefuseNothingAndAreCharged) {
  const BatchBudget budget({.bytes = kBlock,
                            .allocations = 1,
                            .count_refusal = CountRefusal::AtLimitOnly,
                            .count_refuses_unrefused = true});
  std::unique_ptr<char[]> library_block;
  {
    const LibraryAllocations library;
    library_block = std::make_unique<char[]>(2 * kBlock);
    const UnrefusedAllocations unrefused;
    EXPECT_EQ(granted_in_a_row(2), "++");
    EXPECT_TRUE(charge_to_batch(kBlock));
    release_from_batch(kBlock);
  }
  EXPECT_GE(budget.held(), static_cast<std::int64_t>(2 * kBlock));
  EXPECT_EQ(budget.allocations(), 4u);
  EXPECT_EQ(budget.refused(), 0u);
  EXPECT_EQ(granted_in_a_row(1), "-");
}

// A budget that ends while one made inside it is still in force would leave the thread
// charging a budget that is gone.
TEST(BatchBudgetDeathTest, ABudgetEndedBeforeTheOneInsideItAborts) {
  EXPECT_EXIT(
      {
        std::optional<BatchBudget> outer;
        outer.emplace();
        const BatchBudget inner;
        outer.reset();
      },
      ::testing::KilledBySignal(SIGABRT), "");
}

// A size that passes the largest once rounded to its alignment: the allocation functions find
// no block for it without asking the allocator, as when memory has run out, under the
// sanitizers too. Read at run time, past the compiler's check of the sizes it can see.
const volatile std::size_t no_block_for = std::numeric_limits<std::size_t>::max() - 8;
constexpr std::align_val_t kWide{64};

TEST(AllocationFailuresCaught, AFailureOfTheAllocatorIsTheFailureOfTheGuardedStep) {
  const auto step = [] {
    sink = ::operator new(no_block_for, kWide);
    return "allocated";
  };
  EXPECT_EQ(on_allocation_failure(step, [] { return "failed"; }), std::string("failed"));
  const AllocationFailuresCaught caught;
  EXPECT_THROW(sink = ::operator new(no_block_for, kWide), std::bad_alloc);
}

// A caller of the nothrow forms is ready for nullptr wherever it runs.
TEST(AllocationFailuresCaught, TheNothrowFormsGiveNullptrWithOrWithoutAGuard) {
  EXPECT_EQ(::operator new(no_block_for, kWide, std::nothrow), nullptr);
  const LibraryAllocations library;
  EXPECT_EQ(::operator new[](no_block_for, kWide, std::nothrow), nullptr);
}

// Where no guard of ours would catch the failure (a thread of the library's, a call of the
// library's within a guard, after the guard has ended), the reserve is tried and the process
// ends with its line; a budget's refusal still throws there.
TEST(AllocationFailuresCaughtDeathTest, WithoutAGuardAFailureOfTheAllocatorEndsTheProcess) {
  const auto allocate = [] { sink = ::operator new(no_block_for, kWide); };
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"no guard", allocate},
      {"within a library call in a guard",
       [&allocate] {
         const AllocationFailuresCaught caught;
         const LibraryAllocations library;
         allocate();
       }},
      {"after the guard",
       [&allocate] {
         { const AllocationFailuresCaught caught; }
         allocate();
       }},
      {"another thread started within a guard",
       [&allocate] {
         const AllocationFailuresCaught caught;
         std::thread(allocate).join();
       }},
  };
  for (const auto& [name, run] : cases) {
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
                "^error: not enough memory: the gRPC library cannot go on\n$")
        << name;
  }
  const BatchBudget budget({.bytes = kBlock});
  EXPECT_THROW(sink = ::operator new(2 * kBlock), std::bad_alloc);
}

}  // namespace
}  // namespace velmoran
