/*
 * Feeds bitmaps and offsets buffers to the two watches in pieces of several sizes. It checks that
 * the nulls, the last valid row, the last offset and the first failure come out the same for every
 * size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/data_type/arrow_types/arrow_buffer_watches_internal.h"
#include "support/arrow_file_builder_test_util.h"

namespace velmoran {
namespace {

using testing::int32_offsets;

// Feeds `bytes` to `watch` in pieces of `piece` bytes, as decompression hands them out.
void feed(BufferWatch& watch, const std::string& bytes, std::size_t piece) {
  // Cutting the last piece to what remains keeps it inside the buffer when the size is not a
  // multiple of the piece.
  const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size());
  for (std::size_t at = 0; at < all.size(); at += piece) {
    watch.see(all.subspan(at, std::min(piece, all.size() - at)));
  }
}

// Pieces of 1 and 3 split 4-byte offsets and 8-byte words, 8 matches a word, 9 makes later words
// begin mid-piece, and 1000 holds each buffer whole.
constexpr std::size_t kPieces[] = {1, 3, 8, 9, 1000};

// Each case: a bitmap of `length` bits, the bound of the last valid row looked for; its nulls
// and that row.
struct Bitmap {
  const char* name;
  std::string bits;
  std::size_t length;
  std::size_t bound;
  std::size_t nulls;
  std::optional<std::size_t> last_valid;
};

// Take the last case as an example: bit 1 of byte 16 is row 129, which is not before the bound of
// 129, so no valid row is found. With one valid bit of 136 there are 135 nulls.
const std::vector<Bitmap> kBitmaps = {
    {"no bits", "", 0, 0, 0, std::nullopt},
    {"bits past the length do not count", "\xff", 3, 3, 0, 2},
    {"a word and a tail", std::string(8, '\xff') + "\x01", 70, 70, 5, 64},
    {"the last valid row before the bound", std::string(8, '\x00') + "\x81", 72, 70, 70, 64},
    {"all null", std::string(17, '\0'), 130, 130, 130, std::nullopt},
    {"a valid row past the bound only", std::string(16, '\0') + "\x02", 136, 129, 135,
     std::nullopt},
};

TEST(ArrowBufferWatches, ValidityCountsNullsAndFindsTheLastValidRowInAnyPieces) {
  for (const Bitmap& bitmap : kBitmaps) {
    for (const std::size_t piece : kPieces) {
      ValidityWatch watch(bitmap.length, bitmap.bound);
      feed(watch, bitmap.bits, piece);
      EXPECT_EQ(watch.nulls(), bitmap.nulls) << bitmap.name << ", pieces of " << piece;
      EXPECT_EQ(watch.last_valid(), bitmap.last_valid) << bitmap.name << ", pieces of " << piece;
    }
  }
}

// Each case: offsets, how many of them are checked and their limit; the failure, or none.
struct Offsets {
  const char* name;
  std::vector<std::uint32_t> offsets;
  std::size_t count;
  std::uint64_t limit;
  const char* failure;
  std::uint64_t last = 0;
};

// In the descending case, 0 and 3 pass and 2 fails at index 2, so it is reported as outside 3 (the
// last that passed) to the limit. 0xfffffffe read as a signed 32-bit offset is -2.
const std::vector<Offsets> kOffsets = {
    {"ascending to the limit", {0, 2, 2, 5}, 4, 5, nullptr, 5},
    {"ones past the count are not offsets", {0, 2, 1}, 2, 5, nullptr, 2},
    {"a descending one", {0, 3, 2, 4}, 4, 5, "offset 2 of column c is 2, outside 3 to 5"},
    {"a negative one", {0, 0xfffffffe}, 2, 5, "offset 1 of column c is -2, outside 0 to 5"},
    {"one past the limit", {0, 6}, 2, 5, "offset 1 of column c is 6, outside 0 to 5"},
    {"the first one only fails, not those after",
     {0, 9, 1},
     3,
     5,
     "offset 1 of column c is 9, outside 0 to 5"},
};

TEST(ArrowBufferWatches, OffsetsAscendWithinTheirLimitInAnyPieces) {
  for (const Offsets& offsets : kOffsets) {
    for (const std::size_t piece : kPieces) {
      OffsetsWatch<std::int32_t> watch(offsets.count, offsets.limit);
      feed(watch, int32_offsets(offsets.offsets), piece);
      const TextResult<void> result = watch.result("c");
      if (offsets.failure == nullptr) {
        EXPECT_TRUE(result.ok()) << offsets.name << ": " << result.error().text();
        // last() is compared only for offsets that pass, since it is 0 after a failure.
        EXPECT_EQ(watch.last(), offsets.last) << offsets.name << ", pieces of " << piece;
      } else {
        ASSERT_FALSE(result.ok()) << offsets.name << ", pieces of " << piece;
        EXPECT_EQ(result.error().text(), offsets.failure) << offsets.name;
      }
    }
  }
}

}  // namespace
}  // namespace velmoran
