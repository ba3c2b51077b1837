/*
 * Checks the exact text of the batch, total and error lines: numbers printed whole up to the
 * largest 32- and 64-bit unsigned values, a blank line after the total, and an empty message kept.
 */
#include "common/client_lib/batch_lines.h"

#include <gtest/gtest.h>

namespace velmoran {
namespace {

TEST(BatchLines, Texts) {
  EXPECT_EQ(batch_line(0, 1000, 12), "batch@0 rows:1000 spends: 12ms\n");
  EXPECT_EQ(batch_line(4294967295u, 0, 0), "batch@4294967295 rows:0 spends: 0ms\n");
  EXPECT_EQ(total_lines(18446744073709551615u, 7),
            "total rows 18446744073709551615 spends: 7ms\n\n");
  EXPECT_EQ(error_line("SCHEMA_NOT_FOUND: graph g1"), "error: SCHEMA_NOT_FOUND: graph g1\n");
  EXPECT_EQ(error_line(""), "error: \n");
}

}  // namespace
}  // namespace velmoran
