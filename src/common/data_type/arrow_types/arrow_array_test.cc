// Record batches joined into one array: the first part's block grows by each part just before
// that part is appended, and the part is let go after, so that what the account holds at the
// join's peak is the joined column and one part, whatever order the parts come in.
#include "common/data_type/arrow_types/arrow_array.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "common/data_type/arrow_types/arrow_memory_account.h"

namespace velmoran {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kKiB = std::size_t{1} << 10;

ArrowType type_of(ArrowTypeId id) {
  ArrowType type;
  type.id = id;
  return type;
}

// A part of `rows` rows of `type`, its buffers from `account` and empty yet.
ArrowArray part_of(std::size_t rows, const ArrowTypeRef& type, ArrowMemoryAccount& account) {
  ArrowArray part{ArrowArray::allocator_type(&account)};
  part.type = type;
  part.length = rows;
  return part;
}

// An Int64 part of `bytes` of values, each byte `fill`.
ArrowArray int64_part(std::size_t bytes, std::uint8_t fill, const ArrowTypeRef& type,
                      ArrowMemoryAccount& account) {
  ArrowArray part = part_of(bytes / 8, type, account);
  BlockVector<std::uint8_t> values(&account);
  values.resize(bytes, fill);
  part.values = std::move(values);
  return part;
}

// A Utf8 part of `rows` empty texts, or one of `rows` structs of no fields, the first null.
ArrowArray empty_texts_part(std::size_t rows, const ArrowTypeRef& type,
                            ArrowMemoryAccount& account) {
  ArrowArray part = part_of(rows, type, account);
  part.offsets.assign(rows + 1, 0);
  return part;
}
ArrowArray null_first_part(std::size_t rows, const ArrowTypeRef& type,
                           ArrowMemoryAccount& account) {
  ArrowArray part = part_of(rows, type, account);
  part.valid.assign(rows, 1);
  part.valid[0] = 0;
  return part;
}

TEST(JoinArrowArrays, HoldsTheJoinedValuesAndOnePartAtItsPeak) {
  struct Case {
    const char* name;
    std::vector<std::size_t> parts;  // bytes of values, each a whole number of pages
    std::size_t peak_beyond;         // what the account holds at the peak beyond the parts
  };
  // A part of at least a mapped block is appended to the block grown by just its bytes; a
  // first part from the heap is held while it is copied into the first mapped block.
  const Case cases[] = {
      {"equal parts", {2 * kMiB, 2 * kMiB, 2 * kMiB, 2 * kMiB, 2 * kMiB}, 2 * kMiB},
      {"a large part, then a small one", {6 * kMiB, 2 * kMiB}, 2 * kMiB},
      {"a small part, then a large one", {2 * kMiB, 6 * kMiB}, 6 * kMiB},
      {"a part from the heap, then larger ones",
       {64 * kKiB, 2 * kMiB, 2 * kMiB},
       64 * kKiB + 2 * kMiB},
  };
  const ArrowTypeRef type(type_of(ArrowTypeId::Int64));
  for (const Case& c : cases) {
    ArrowMemoryAccount account(std::uint64_t{1} << 30);
    std::pmr::vector<ArrowArray> parts(&account);
    parts.reserve(c.parts.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      parts.push_back(int64_part(c.parts[i], static_cast<std::uint8_t>(i + 1), type, account));
      total += c.parts[i];
    }
    const std::uint64_t held = account.held();
    ASSERT_EQ(account.peak(), held) << c.name;
    const ArrowArray joined = join_arrow_arrays(type, std::move(parts));
    EXPECT_EQ(account.peak(), held + c.peak_beyond) << c.name;
    ASSERT_EQ(joined.values.size(), total) << c.name;
    EXPECT_EQ(joined.length, total / 8) << c.name;
    std::size_t at = 0;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ(joined.values[at], static_cast<std::uint8_t>(i + 1)) << c.name << ", part " << i;
      at += c.parts[i];
      EXPECT_EQ(joined.values[at - 1], static_cast<std::uint8_t>(i + 1))
          << c.name << ", part " << i;
    }
  }
}

TEST(JoinArrowArrays, HoldsTheJoinedOffsetsOrValidityAndOnePartAtItsPeak) {
  // Each part's offsets or validity take 2 MiB, and each part adds 2 MiB to the joined ones.
  constexpr std::size_t kTexts = (2 * kMiB) / 8 - 1;
  constexpr std::size_t kStructs = 2 * kMiB;
  struct Case {
    const char* name;
    ArrowTypeId id;
    std::size_t rows;  // a part's
  };
  const Case cases[] = {{"offsets", ArrowTypeId::Utf8, kTexts},
                        {"validity", ArrowTypeId::Struct, kStructs}};
  for (const Case& c : cases) {
    const ArrowTypeRef type(type_of(c.id));
    ArrowMemoryAccount account(std::uint64_t{1} << 30);
    std::pmr::vector<ArrowArray> parts(&account);
    parts.reserve(4);
    for (int i = 0; i < 4; ++i) {
      parts.push_back(c.id == ArrowTypeId::Utf8 ? empty_texts_part(c.rows, type, account)
                                                : null_first_part(c.rows, type, account));
    }
    const std::uint64_t held = account.held();
    const ArrowArray joined = join_arrow_arrays(type, std::move(parts));
    EXPECT_EQ(account.peak(), held + 2 * kMiB) << c.name;
    EXPECT_EQ(joined.length, 4 * c.rows) << c.name;
    if (c.id == ArrowTypeId::Utf8) {
      EXPECT_EQ(joined.offsets.size(), 4 * c.rows + 1);
      EXPECT_EQ(joined.bytes_at(4 * c.rows - 1), "");
    } else {
      EXPECT_EQ(joined.valid.size(), 4 * c.rows);
      EXPECT_TRUE(joined.is_null(3 * c.rows));
      EXPECT_FALSE(joined.is_null(3 * c.rows + 1));
    }
  }
}

TEST(JoinArrowArrays, GrowsFromTheHeapInStepsOfAMappedBlock) {
  // 4,096 parts of one row: the joined values, 32 KiB, are reserved once, not grown from the
  // heap for each part.
  const ArrowTypeRef type(type_of(ArrowTypeId::Int64));
  ArrowMemoryAccount account(std::uint64_t{1} << 30);
  std::pmr::vector<ArrowArray> parts(&account);
  parts.reserve(4096);
  for (std::size_t i = 0; i < 4096; ++i) {
    parts.push_back(int64_part(8, static_cast<std::uint8_t>(i), type, account));
  }
  const std::uint64_t held = account.held();
  const ArrowArray joined = join_arrow_arrays(type, std::move(parts));
  EXPECT_EQ(account.peak(), held + heap_block_bytes(8 * 4096))
      << "one block of the joined size beside the parts";
  ASSERT_EQ(joined.values.size(), 8u * 4096);
  EXPECT_EQ(joined.values[8 * 4095], static_cast<std::uint8_t>(4095 % 256));
}

}  // namespace
}  // namespace velmoran
