/*
 * Checks the packed-key decoders against fixed words, including the all-zero and all-ones patterns
 * and the sign bit, and checks that the epoch shift wraps around.
 */
#include "common/data_type/packed_keys.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmoran {
namespace {

TEST(PackedKeysTest, VertexKeyFields) {
  EXPECT_EQ(vertex_type_id(VertexKey{10827779404105527353u}), 300);
  EXPECT_EQ(vertex_partition_id(VertexKey{10827779404105527353u}), 17);
  EXPECT_EQ(vertex_type_id(VertexKey{0}), 0);
  EXPECT_EQ(vertex_partition_id(VertexKey{0}), 0);
  // All bits set gives each field its widest value: the 9 type bits give 511 and the 5 partition
  // bits give 31.
  EXPECT_EQ(vertex_type_id(VertexKey{std::numeric_limits<std::uint64_t>::max()}), 511);
  EXPECT_EQ(vertex_partition_id(VertexKey{std::numeric_limits<std::uint64_t>::max()}), 31);
}

struct CombinedTsCase {
  std::int64_t combined_ts;
  std::uint16_t type_id;
  std::int64_t timestamp;
};

TEST(PackedKeysTest, CombinedTsLayouts) {
  // In the all-ones case bit 61 is set, so the magnitude is the 49-bit 562949953421311, negated by
  // bit 63; for INT64_MIN only bit 63 is set, so type and magnitude are zero and negating zero
  // stays zero.
  const CombinedTsCase cases[] = {
      {2309783658887643259, 7, 123},     // bit 61 set: 12-bit type, 49-bit magnitude
      {703687441777640, 5, 1000},        // bit 61 clear: 14-bit type, 47-bit magnitude
      {-9222668349412998168, 5, -1000},  // bit 63 negates the time stamp
      {-1, 4095, -562949953421311},      // every bit set
      {std::numeric_limits<std::int64_t>::min(), 0, 0},
      {0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edge_type_id(c.combined_ts), c.type_id) << c.combined_ts;
    EXPECT_EQ(edge_timestamp(c.combined_ts), c.timestamp) << c.combined_ts;
  }
}

TEST(PackedKeysTest, EpochShiftWrapsAround) {
  EXPECT_EQ(shift_by_epoch(123, 1000), 1123);
  EXPECT_EQ(shift_by_epoch(-1000, 1000), 0);
  // One past the int64 maximum wraps to the minimum.
  EXPECT_EQ(shift_by_epoch(std::numeric_limits<std::int64_t>::max(), 1),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(shift_by_epoch(5, std::numeric_limits<std::uint64_t>::max()), 4);
}

}  // namespace
}  // namespace velmoran
