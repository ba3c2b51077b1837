// The decompressors' allocations refused by the batch's budget: the batch ends with its memory
// error, never with a codec's failure that would blame the data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/data_type/arrow_types/pl_dataset.h"
#include "common/memory/batch_budget.h"
#include "support/arrow_fixture_test_util.h"

namespace velmoran {
namespace {

using velmoran::testing::arrow_fixture;
using velmoran::testing::scalar_fixture_hints;

constexpr const char* kMemoryError = "memory error";

// What the fixture's read and print give under a budget of `bytes`, and the most they held.
struct Outcome {
  std::string printed;
  std::int64_t peak = 0;
};

// The table, the failure's display, or kMemoryError where an allocation was refused, as
// within_batch_memory (client_lib) turns any std::bad_alloc into the batch's memory error.
// The file and its hints arrive before the batch, as an answer's bytes do.
Outcome printed_within(std::string file, std::size_t bytes) {
  std::string hints = scalar_fixture_hints();
  Outcome outcome;
  try {
    const BatchBudget budget({.bytes = bytes});
    outcome.printed = [&]() -> std::string {
      Result<PlDataset> dataset = read_pl_dataset(std::move(file), std::move(hints));
      if (!dataset.ok()) return "error: " + dataset.error().message();
      TextTable table;
      Result<void> filled = fill_pl_dataset_table(*dataset, true, SchemaLabels(), table);
      if (!filled.ok()) return "error: " + filled.error().message();
      return table.render();
    }();
    outcome.peak = budget.peak();
  } catch (const std::bad_alloc&) {
    outcome.printed = kMemoryError;
  } catch (const std::length_error&) {
    outcome.printed = kMemoryError;
  }
  return outcome;
}

// From no budget to past what the fixture needs, in 3,000 steps that meet each of the
// decompressor's allocations (its context, its window, its blocks) in proportion to its size:
// each refusal is the memory error, and each budget that holds the peak prints the table in full.
TEST(ArrowDecompressorMemory, EveryRefusalIsTheBatchsMemoryErrorAndEnoughPrintsInFull) {
  for (const std::string_view fixture : {"scalars_zstd.arrow", "scalars_lz4.arrow"}) {
    const std::string file = arrow_fixture(fixture);
    const Outcome whole = printed_within(file, kBatchBudgetBytes);
    ASSERT_THAT(whole.printed, ::testing::StartsWith("+-")) << fixture;
    const auto peak = static_cast<std::size_t>(whole.peak);
    const std::size_t step = peak / 3000 + 1;
    std::size_t refused = 0;
    for (std::size_t bytes = 0; bytes <= peak + 4 * step; bytes += step) {
      const std::string printed = printed_within(file, bytes).printed;
      if (printed == kMemoryError && bytes < peak) {
        ++refused;
        continue;
      }
      // The table is wide: a failure shows what was printed instead, cut short.
      EXPECT_TRUE(printed == whole.printed)
          << fixture << " within " << bytes << " of " << peak << ": " << printed.substr(0, 160);
    }
    EXPECT_GT(refused, 3000u / 2) << fixture;
  }
}

}  // namespace
}  // namespace velmoran
