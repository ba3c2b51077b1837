/*
 * Decompresses one 3 MiB buffer, stored once as zstd and once as an LZ4 frame, keeping each listed
 * set of ranges. It checks that the kept bytes come out joined in order while the watch still sees
 * the whole buffer. A second test spends a ByteBudget to its end.
 */
#include "common/data_type/arrow_types/arrow_buffer_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_type/arrow_types/arrow_kept_ranges_internal.h"
#include "support/arrow_file_builder_test_util.h"

namespace velmoran {
namespace {

using testing::lz4_buffer;
using testing::zstd_buffer;

constexpr std::uint64_t kMiB = 1 << 20;

// Views the string's bytes without a copy, so the span is valid only while the string lives.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// 3 MiB that no two ranges below share by chance.
std::string plain_bytes() {
  std::string plain(3 * kMiB, '\0');
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7 % 251);
  return plain;
}

// Each case: the ranges kept, ascending and apart, of the 3 MiB above.
struct Kept {
  const char* name;
  std::vector<ByteRange> keep;
};

// The cases fit the codec's own steps. The window is 131072 bytes, and a range decompresses in
// place from 4096 bytes. So the short ranges around 131072, each under 4096 bytes (the last by
// one), pass through the window across its edge. The range to 2 MiB + 3 grows in 1 MiB steps. In
// the last case, the long range is copied out of the window until the window ends, then continues
// in place.
const std::vector<Kept> kKept = {
    {"nothing", {}},
    {"the whole", {{0, 3 * kMiB}}},
    {"empty ranges", {{0, 0}, {5, 5}, {3 * kMiB, 3 * kMiB}}},
    {"a head", {{0, 100}}},
    {"a tail", {{3 * kMiB - 4, 3 * kMiB}}},
    {"two ranges side by side", {{16, 32}, {32, 36}}},
    {"a range over steps of output", {{1, 2 * kMiB + 3}}},
    {"two ranges far apart", {{7, 100}, {2 * kMiB, 2 * kMiB + 5}}},
    {"short ranges a byte apart, across steps of output",
     {{131068, 131069}, {131070, 131072}, {131073, 131080}, {135000, 139095}}},
    {"a short range, then a long one it passes into", {{10, 20}, {21, 300000}}},
};

// Gathers what it sees.
struct SeenBytes final : BufferWatch {
  std::string seen;
  void see(std::span<const std::uint8_t> bytes) override {
    seen.append(bytes.begin(), bytes.end());
  }
};

TEST(ArrowBufferCodec, KeepsTheRangesAskedForAndDecompressesTheRest) {
  const std::string plain = plain_bytes();
  for (const ArrowCodec codec : {ArrowCodec::Zstd, ArrowCodec::Lz4Frame}) {
    const std::string stored = codec == ArrowCodec::Zstd ? zstd_buffer(plain) : lz4_buffer(plain);
    const TextResult<PrefixedArrowBuffer> buffer = read_arrow_buffer_prefix(bytes_of(stored));
    ASSERT_TRUE(buffer.ok()) << buffer.error().text();
    for (const Kept& kept : kKept) {
      std::string expected;
      for (const ByteRange& range : kept.keep) expected += plain.substr(range.begin, range.size());
      SeenBytes watch;
      const KeptRanges ranges = KeptRanges::listed(kept.keep);
      KeptRanges::Cursor cursor(ranges, buffer->uncompressed_size);
      // A fresh account for each case, so nothing one case allocates counts against the next.
      ArrowMemoryAccount account(kMaxKeptFileBytes);
      const auto bytes = decompress_arrow_buffer(
          codec, *buffer, cursor, ranges.extent(buffer->uncompressed_size).bytes, account, &watch);
      ASSERT_TRUE(bytes.ok()) << kept.name << ": " << bytes.error().text();
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected) << kept.name;
      EXPECT_TRUE(watch.seen == plain) << kept.name << ": the watch sees all of the output";
    }
  }
}

TEST(ArrowBufferCodec, ABudgetIsSpentOnceAndSaysWhatIsLeft) {
  ByteBudget budget(5);
  EXPECT_TRUE(budget.take(3).ok());
  EXPECT_TRUE(budget.take(2).ok());
  // Taking nothing passes even with nothing left; the next byte then fails, with 0 left of 5.
  EXPECT_TRUE(budget.take(0).ok());
  const TextResult<void> over = budget.take(1);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().text(), "more than the 0 bytes left of the limit of 5");
}

}  // namespace
}  // namespace velmoran
