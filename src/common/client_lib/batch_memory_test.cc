/*
 * Checks that within_batch_memory passes a step's value or its own error through unchanged, and
 * turns both a thrown std::bad_alloc and a request beyond a container's max_size into
 * batch_memory_error.
 */
#include "common/client_lib/batch_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

TEST(BatchMemory, AFailedAllocationEndsTheStepWithTheBatchErrorAndOtherOutcomesPassThrough) {
  EXPECT_EQ(*within_batch_memory([]() -> Result<int> { return 7; }), 7);
  const ErrorCode own = ErrorCode::UnknownError("x");
  EXPECT_EQ(within_batch_memory([&]() -> Result<int> { return fail(own); }).error(), own);
  const Result<int> no_memory =
      within_batch_memory([]() -> Result<int> { throw std::bad_alloc(); });
  EXPECT_EQ(no_memory.error(), batch_memory_error());
  const Result<int> too_large = within_batch_memory([]() -> Result<int> {
    std::string text;
    // Asking reserve for more than max_size throws std::length_error rather than std::bad_alloc,
    // and it too must give the batch error.
    text.reserve(text.max_size() + 1);
    return 0;
  });
  EXPECT_EQ(too_large.error(), batch_memory_error());
  EXPECT_EQ(error_code_debug(batch_memory_error()),
            "MemoryQuotaExceeded(\"not enough memory for the result batch\")");
}

}  // namespace
}  // namespace velmoran
