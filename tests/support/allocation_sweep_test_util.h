// What the allocation-failure sweeps share: the ways a count refuses, the points it refuses
// at, and the names their closing lines give them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/memory/batch_budget.h"

namespace velmoran::testing {

// One way of failing allocations: every one from the k-th on, or the k-th alone; and whether
// the count stands for the allocator itself, refusing within UnrefusedAllocations as well.
struct SweepMode {
  CountRefusal count_refusal = CountRefusal::FromLimitOn;
  bool count_refuses_unrefused = false;

  BatchBudgetLimits limits(std::uint64_t k) const {
    return {.bytes = std::numeric_limits<std::size_t>::max(),
            .allocations = k,
            .count_refusal = count_refusal,
            .count_refuses_unrefused = count_refuses_unrefused};
  }
};

inline std::string sweep_mode_name(const SweepMode& mode) {
  std::string name =
      mode.count_refusal == CountRefusal::FromLimitOn ? "from the k-th on" : "the k-th alone";
  if (mode.count_refuses_unrefused) name += ", unrefused ones too";
  return name;
}

// Every k below `count` where there are at most `most`; else the first and last third of
// `most` and a third spread evenly between, so that a step that allocates many times is
// looked at where it begins and ends and sampled inside.
inline std::vector<std::uint64_t> failure_points(std::uint64_t count, std::uint64_t most = 3000) {
  std::vector<std::uint64_t> points;
  if (count <= most) {
    for (std::uint64_t k = 0; k < count; ++k) points.push_back(k);
    return points;
  }
  const std::uint64_t edge = most / 3;
  for (std::uint64_t k = 0; k < edge; ++k) points.push_back(k);
  const std::uint64_t step = (count - 2 * edge) / edge + 1;
  for (std::uint64_t k = edge; k < count - edge; k += step) points.push_back(k);
  for (std::uint64_t k = count - edge; k < count; ++k) points.push_back(k);
  return points;
}

// The failures the running test has met, so that a sweep moves on from an input once one of
// its points has failed: the next would tell the same again.
inline int failures_so_far() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

}  // namespace velmoran::testing
