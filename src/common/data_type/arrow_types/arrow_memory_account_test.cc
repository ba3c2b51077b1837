/*
 * Checks the account's counts through std::pmr::vector and BlockVector: the heap cost of a block,
 * a peak that outlives frees, refusals that leave the held count alone and name the current step,
 * mapped growth against heap growth, and the null-then-throw path used by C callers.
 */
#include "common/data_type/arrow_types/arrow_memory_account.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory_resource>
#include <vector>

#include "common/data_type/arrow_types/arrow_block_vector.h"

namespace velmoran {
namespace {

// Equals kMappedBlockBytes, so sizes of a few kMiB here take the mapped path and smaller ones take
// the heap.
constexpr std::size_t kMiB = std::size_t{1} << 20;

// Reserving 100 eight-byte numbers asks for 800 bytes, which are counted at their heap cost; the
// peak keeps that value after the vector frees them.
TEST(ArrowMemoryAccount, CountsWhatItHoldsAndItsPeak) {
  ArrowMemoryAccount account(1000);
  {
    std::pmr::vector<std::uint64_t> numbers(&account);
    numbers.reserve(100);
    EXPECT_EQ(account.held(), heap_block_bytes(800));
  }
  EXPECT_EQ(account.held(), 0u);
  EXPECT_EQ(account.peak(), heap_block_bytes(800));
}

TEST(ArrowMemoryAccount, CountsWhatTheHeapHoldsForABlock) {
  struct Case {
    std::size_t bytes;
    std::size_t alignment;
    std::size_t held;
  };
  // The expected costs step by 16 near the bottom: 0 to 24 bytes cost 32, 25 bytes cost 48, and
  // SIZE_MAX saturates to itself.
  const Case cases[] = {
      {0, 8, 32},
      {1, 8, 32},
      {24, 8, 32},
      {25, 8, 48},
      {800, 8, 816},
      {8, 64, 80},
      {(128 << 10) - 8, 8, 128 << 10},
      {128 << 10, 8, (128 << 10) + 4096},
      // Its chunk of 64 pages and the word before it take a page more.
      {(256 << 10) - 20, 8, (256 << 10) + 4096},
      {(256 << 10) - 24, 8, 256 << 10},
      {SIZE_MAX, 8, SIZE_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(heap_block_bytes(c.bytes, c.alignment), c.held)
        << c.bytes << " aligned to " << c.alignment;
  }
  // A one-byte, one-aligned allocation made through the memory_resource interface is charged the
  // same 32 as the table's first rows.
  ArrowMemoryAccount account(1000);
  void* block = account.allocate(1, 1);
  EXPECT_EQ(account.held(), 32u) << "a byte costs a chunk";
  account.deallocate(block, 1, 1);
  EXPECT_EQ(account.held(), 0u);
}

// With 600 held, 401 more would reach 1001, so it is refused and not counted; 400 reaches exactly
// 1000 and passes, so the limit itself may be reached.
TEST(ArrowMemoryAccount, RefusesPastItsLimitNamingTheStep) {
  ArrowMemoryAccount account(1000);
  account.take(600);
  const ArrowAccountScope step(account, {"the offsets", "x"});
  try {
    account.take(401);
    FAIL() << "401 bytes more were taken";
  } catch (const ArrowAccountExceeded& exceeded) {
    EXPECT_EQ(exceeded.reason(),
              "the reader would hold more than the 1000 bytes it may for a file: 401 bytes for "
              "the offsets of column x, with 600 held");
  }
  EXPECT_EQ(account.held(), 600u);
  account.take(400);
  EXPECT_EQ(account.held(), 1000u);
}

// Once the scope ends, the step is back to its default, whose column is empty, so the reason names
// only the kind.
TEST(ArrowMemoryAccount, AStepEndsWithItsScope) {
  ArrowMemoryAccount account(0);
  {
    const ArrowAccountScope step(account, {"the validity", "v"});
    EXPECT_EQ(account.step().kind, "the validity");
  }
  try {
    account.take(1);
    FAIL() << "a byte was taken";
  } catch (const ArrowAccountExceeded& exceeded) {
    EXPECT_THAT(exceeded.reason(),
                ::testing::EndsWith("1 bytes for the reader's bookkeeping, with 0 held"));
  }
}

// Both sizes are past kMappedBlockBytes, so growing from 8 to 12 MiB charges only the 4 MiB added,
// and the first bytes stay where they were.
TEST(ArrowMemoryAccount, ALargeBlockGrowsByWhatItGrows) {
  ArrowMemoryAccount account(20 * kMiB);
  BlockVector<std::uint8_t> bytes(&account);
  bytes.resize(8 * kMiB, 7);
  bytes.resize(12 * kMiB, 9);
  EXPECT_EQ(account.held(), 12 * kMiB);
  EXPECT_EQ(account.peak(), 12 * kMiB) << "the old block was not held beside the new";
  EXPECT_EQ(bytes[8 * kMiB - 1], 7);
  EXPECT_EQ(bytes[8 * kMiB], 9);
  bytes.clear();
  EXPECT_EQ(account.held(), 0u);
}

// Below the mapped size a growing block is copied, so the peak counts the old and new blocks at
// once.
TEST(ArrowMemoryAccount, ASmallBlockHoldsItsOldBytesWhileItMoves) {
  ArrowMemoryAccount account(kMiB);
  BlockVector<std::uint8_t> bytes(&account);
  bytes.resize(1000, 1);
  bytes.resize(3000, 2);
  EXPECT_EQ(account.held(), heap_block_bytes(3000));
  EXPECT_EQ(account.peak(), heap_block_bytes(1000) + heap_block_bytes(3000));
  EXPECT_EQ(bytes[999], 1);
  EXPECT_EQ(bytes[1000], 2);
}

// Growing to 5 MiB would pass the 4 MiB limit; the vector's size and the held count both stay at 3
// MiB.
TEST(ArrowMemoryAccount, ABlockPastTheLimitIsRefusedAndNothingIsHeld) {
  ArrowMemoryAccount account(4 * kMiB);
  BlockVector<std::uint8_t> bytes(&account);
  bytes.resize(3 * kMiB);
  EXPECT_THROW(bytes.resize(5 * kMiB), ArrowAccountExceeded);
  EXPECT_EQ(bytes.size(), 3 * kMiB);
  EXPECT_EQ(account.held(), 3 * kMiB);
}

// The second call asks for 1000 on top of what is already held, so it gives null; the refusal is
// then thrown once and not again.
TEST(ArrowMemoryAccount, AnAllocationFromCGivesNullPastTheLimitAndIsThrownAfter) {
  ArrowMemoryAccount account(1000);
  void* block = account.try_allocate(100);
  ASSERT_NE(block, nullptr);
  EXPECT_GT(account.held(), 100u);
  EXPECT_NO_THROW(account.throw_if_refused());
  EXPECT_EQ(account.try_allocate(1000), nullptr);
  EXPECT_THROW(account.throw_if_refused(), ArrowAccountExceeded);
  EXPECT_NO_THROW(account.throw_if_refused()) << "a refusal is thrown once";
  account.free_allocated(block);
  EXPECT_EQ(account.held(), 0u);
}

// Built without an account, BlockVector still copies, compares and assigns as std::vector does.
TEST(BlockVector, IsAVectorOfPlainValues) {
  BlockVector<std::uint64_t> numbers;
  for (std::uint64_t i = 0; i < 100; ++i) numbers.push_back(i);
  EXPECT_EQ(numbers.size(), 100u);
  EXPECT_EQ(numbers.back(), 99u);
  const BlockVector<std::uint64_t> copy = numbers;
  EXPECT_EQ(copy, numbers);
  EXPECT_EQ(copy, (std::vector<std::uint64_t>(numbers.begin(), numbers.end())));
  numbers.assign(3, 5);
  EXPECT_EQ(numbers, (std::vector<std::uint64_t>{5, 5, 5}));
}

}  // namespace
}  // namespace velmoran
