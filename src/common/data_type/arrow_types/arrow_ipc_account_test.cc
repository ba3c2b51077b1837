// What the reader holds for a file, all of it from the file's account: a file that needs one
// byte more than the account's limit is refused, naming what passed it; record batches joined
// grow the first one's buffers in place, holding the joined column and one part at the most;
// footer blocks apart; no validity for null-free parts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "support/arrow_file_builder_test_util.h"

namespace velmoran {
namespace {

using testing::arrow_test_file;
using testing::int64s;
using testing::lz4_buffer;
using testing::TestArrowField;
using testing::TestArrowType;
using testing::TestRecordBatch;
using testing::zstd_zeros_buffer;
using Block = arrow_ipc::Block;
using FieldNode = arrow_ipc::FieldNode;

// The batches below name their codec by these ids, and a batch given std::nullopt instead stores
// its buffers raw.
constexpr std::int8_t kLz4 = 0;
constexpr std::int8_t kZstd = 1;

// Only held_bytes is set; every other limit keeps its default, so a refusal here comes from the
// account that the table later exposes.
TextResult<ArrowTable> read_within(const std::string& file, std::uint64_t held_bytes) {
  return read_arrow_ipc_file(file, ArrowReadLimits{.held_bytes = held_bytes});
}

// An Int64 column's batch of `rows` stored raw, row `null` null when given.
TestRecordBatch int64_batch(std::size_t rows, std::optional<std::size_t> null = std::nullopt) {
  // A batch without a null gets an empty validity buffer, and its field node below reports a null
  // count of 0.
  std::string validity;
  if (null) {
    // One byte per eight rows, rounded up, with all bits set. For example, rows 1000 and null 3
    // give 125 bytes, and byte 0 becomes 0xff with bit 3 cleared, which is 0xf7.
    validity.assign((rows + 7) / 8, '\xff');
    validity[*null / 8] = static_cast<char>(validity[*null / 8] & ~(1 << (*null % 8)));
  }
  // The values come from int64s(rows, 1), so row i holds i + 1; the copy test below relies on this
  // when it expects 1000 at row 999.
  return TestRecordBatch{static_cast<std::int64_t>(rows),
                         {FieldNode(static_cast<std::int64_t>(rows), null ? 1 : 0)},
                         {validity, int64s(rows, 1)},
                         std::nullopt,
                         {}};
}

TEST(ArrowIpcAccount, AFileOfMetadataIsRefusedAtOneByteLessThanItNeeds) {
  // No row at all: what the reader holds is the footer, the schema's types, the batches'
  // messages and lists of buffers, and their empty arrays.
  const std::string name(2000, 'n');
  // There are 64 batches of zero rows, so every byte the reader holds is metadata, and the long
  // name makes the schema weigh noticeably.
  const std::string file = arrow_test_file({{name, TestArrowType::Int64}},
                                           std::vector<TestRecordBatch>(64, int64_batch(0)));
  // The first read runs under the largest limit only to learn the peak; the refusal is then probed
  // at exactly one byte below it.
  const auto read = read_within(file, kMaxKeptFileBytes);
  ASSERT_TRUE(read.ok()) << read.error().text();
  const std::uint64_t peak = read->account->peak();
  // Across 64 messages, this requires more than 100 bytes per message on average.
  EXPECT_GT(peak, 64 * 100u) << "each message's copy is counted";
  const auto refused = read_within(file, peak - 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_THAT(refused.error().text(),
              ::testing::HasSubstr(fmt::format(
                  "the reader would hold more than the {} bytes it may for a file: ", peak - 1)));
  EXPECT_THAT(refused.error().text(), ::testing::HasSubstr(" bytes for the "));
  // The limit is inclusive: a budget equal to the peak is enough.
  EXPECT_TRUE(read_within(file, peak).ok());
}

TEST(ArrowIpcAccount, FieldsThatShareOneNameOfTheFileAreWeighedForEachCopyBeforeAny) {
  // The file holds the name once; the reader would copy it for every field.
  const std::string name(64 * 1024, 'n');
  const std::vector<TestArrowField> fields(200, TestArrowField(name, TestArrowType::Int64));
  const std::string file = arrow_test_file(fields, {});
  // The builder stores the name once, so the file stays under two copies, yet the reader's copies
  // total 200 times 64 KiB.
  ASSERT_LT(file.size(), 2 * name.size());
  const auto read = read_within(file, kMaxKeptFileBytes);
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_GT(read->account->peak(), fields.size() * name.size());
  EXPECT_EQ(read->columns[199].name, name);
  // 8 << 20 is 8388608 bytes, well below the 200 copies of 64 KiB plus terminators that the reader
  // would hold.
  const auto refused = read_within(file, 8 << 20);
  ASSERT_FALSE(refused.ok());
  // Each copy is the name plus its terminator, rounded up by heap_block_bytes, plus one array of
  // 200 ArrowField. Because the refusal reports this whole sum, all copies were weighed together.
  const std::size_t copies = fields.size() * heap_block_bytes(name.size() + 1) +
                             heap_block_bytes(sizeof(ArrowField) * 200);
  EXPECT_THAT(refused.error().text(), ::testing::StartsWith(fmt::format(
                                          "the reader would hold more than the 8388608 bytes "
                                          "it may for a file: {} bytes for the schema's types",
                                          copies)));
}

TEST(ArrowIpcAccount, AJoinGrowsTheFirstBatchsBufferInPlace) {
  // At 8 bytes per Int64, 1 << 19 rows fill 4 MiB.
  constexpr std::size_t kRows = std::size_t{1} << 19;  // 4 MiB of values
  TestRecordBatch large{kRows, {FieldNode(kRows, 0)}, {"", lz4_buffer(int64s(kRows, 0))}, kLz4, {}};
  TestRecordBatch small{1, {FieldNode(1, 0)}, {"", lz4_buffer(int64s(1, 7))}, kLz4, {}};
  const auto read =
      read_arrow_ipc_file(arrow_test_file({{"n", TestArrowType::Int64}}, {large, small}));
  ASSERT_TRUE(read.ok()) << read.error().text();
  const ArrowArray& column = read->columns[0].array;
  ASSERT_EQ(column.length, kRows + 1);
  // Both batches count up from 0, so row kRows - 1 holds kRows - 1, and the small batch's only
  // value 7 lands at index kRows.
  EXPECT_EQ(column.value_at<std::int64_t>(kRows - 1), static_cast<std::int64_t>(kRows - 1));
  EXPECT_EQ(column.value_at<std::int64_t>(kRows), 7);
  // If the join copied both parts into a new buffer, the peak would exceed 8 MiB; staying under 4
  // MiB plus 1 MiB means the first buffer grew in place.
  EXPECT_LT(read->account->peak(), kRows * 8 + (std::size_t{1} << 20))
      << "the joined column is about one column, not two";
}

// An Int64 column of `mib` MiB of zstd zeros in one batch.
TestRecordBatch int64_zeros_batch(std::size_t mib) {
  // For example, mib 4 gives 4194304 / 8 = 524288 rows.
  const std::size_t rows = mib * (std::size_t{1} << 20) / 8;
  return TestRecordBatch{static_cast<std::int64_t>(rows),
                         {FieldNode(static_cast<std::int64_t>(rows), 0)},
                         {"", zstd_zeros_buffer(rows * 8)},
                         kZstd,
                         {}};
}

TEST(ArrowIpcAccount, AJoinHoldsTheJoinedColumnAndOnePartWhateverTheirOrder) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  // What the reader holds beside the column's values: the footer, the messages, the lists of
  // buffers, the decompressor's window.
  constexpr std::uint64_t kBeside = kMiB;
  struct Case {
    const char* name;
    std::vector<std::size_t> parts_mib;
    std::uint64_t largest_later_mib;  // of the parts after the first
  };
  // In the equal case the total is 20 MiB and the largest later part is 4, so the peak must fall
  // between 24 and 25 MiB. In the large-then-small case the bound is 9 + 1 MiB, because the first
  // part becomes the joined column itself.
  const Case cases[] = {
      {"equal parts", {4, 4, 4, 4, 4}, 4},
      {"a small part, then a large one", {1, 8}, 8},
      {"a large part, then a small one", {8, 1}, 1},
  };
  const std::vector<TestArrowField> fields{{"n", TestArrowType::Int64}};
  for (const Case& c : cases) {
    std::vector<TestRecordBatch> batches;
    std::uint64_t total = 0;
    for (const std::size_t mib : c.parts_mib) {
      batches.push_back(int64_zeros_batch(mib));
      total += mib * kMiB;
    }
    const std::string file = arrow_test_file(fields, batches);
    const auto read = read_within(file, kMaxKeptFileBytes);
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.error().text();
    ASSERT_EQ(read->columns[0].array.values.size(), total) << c.name;
    const std::uint64_t peak = read->account->peak();
    const std::uint64_t joined_and_one_part = total + c.largest_later_mib * kMiB;
    EXPECT_GE(peak, joined_and_one_part) << c.name;
    EXPECT_LT(peak, joined_and_one_part + kBeside) << c.name << ": the column once and a part";
    // Whatever the order of parts, the byte that breaks the budget is charged to the join.
    const auto refused = read_within(file, peak - 1);
    ASSERT_FALSE(refused.ok()) << c.name;
    EXPECT_THAT(refused.error().text(), ::testing::HasSubstr(" bytes for the join of column n, "))
        << c.name;
  }
}

// Assigning a table would let go of its account before its old columns are freed into it.
static_assert(!std::is_copy_assignable_v<ArrowTable> && !std::is_move_assignable_v<ArrowTable>);
// A table can still be moved into place, as into the optional below, even though it cannot be
// assigned.
static_assert(std::is_nothrow_move_constructible_v<ArrowTable>);

TEST(ArrowIpcAccount, ACopyOfATableHoldsItsColumnsApartFromTheAccount) {
  const std::string file = arrow_test_file({{"n", TestArrowType::Int64}}, {int64_batch(1000, 3)});
  // Holding the table in an optional lets reset destroy it, together with its account, while the
  // copy lives on.
  std::optional<ArrowTable> read = std::move(read_within(file, kMaxKeptFileBytes)).value();
  const std::uint64_t held = read->account->held();
  const ArrowTable copy = *read;
  // The copy's columns are charged nowhere in the account, so its held bytes stay unchanged.
  EXPECT_EQ(copy.account->held(), held) << "the copy's columns are not the account's";
  // After the original and its account are gone, the copy's name, null and values must all still
  // read correctly.
  read.reset();
  EXPECT_EQ(copy.columns[0].name, "n");
  EXPECT_TRUE(copy.columns[0].array.is_null(3));
  EXPECT_EQ(copy.columns[0].array.value_at<std::int64_t>(999), 1000);
}

TEST(ArrowIpcAccount, FooterBlocksThatRepeatOrOverlapAreRefused) {
  const std::vector<TestRecordBatch> batches{int64_batch(1), int64_batch(1)};
  const std::vector<TestArrowField> fields{{"n", TestArrowType::Int64}};
  struct Case {
    const char* name;
    std::function<void(std::vector<Block>&)> edit;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"listed twice", [](std::vector<Block>& b) { b.push_back(b[0]); },
       "the footer lists record batch 0 again as record batch 2"},
      {"listed twice in a row", [](std::vector<Block>& b) { b.insert(b.begin() + 1, b[1]); },
       "the footer lists record batch 1 again as record batch 2"},
      {"sharing bytes",
       [](std::vector<Block>& b) {
         // Block 1 keeps its lengths but now starts 8 bytes into block 0, so the two byte ranges
         // overlap.
         b[1] = Block(b[0].offset() + 8, b[1].meta_data_length(), b[1].body_length());
       },
       "record batches 0 and 1 share bytes of the file"},
      {"one within another",
       [](std::vector<Block>& b) { b.push_back(Block(b[1].offset() + 8, 8, 0)); },
       "record batches 1 and 2 share bytes of the file"},
  };
  // The unedited file reads cleanly, so every failure below comes from the footer edit alone.
  ASSERT_TRUE(read_arrow_ipc_file(arrow_test_file(fields, batches)).ok());
  for (const Case& c : cases) {
    // The third argument to arrow_test_file edits the footer's list of blocks before it is
    // written.
    const auto read = read_arrow_ipc_file(arrow_test_file(fields, batches, c.edit));
    ASSERT_FALSE(read.ok()) << c.name;
    EXPECT_EQ(read.error().text(), c.reason) << c.name;
  }
}

TEST(ArrowIpcAccount, ANullFreeBatchBesideOneWithNullsHoldsNoValidity) {
  const std::vector<TestArrowField> fields{{"n", TestArrowType::Int64}};
  // The first batch has 2 rows with row 1 null; the second has 1000 null-free rows.
  const auto nulls_first =
      read_arrow_ipc_file(arrow_test_file(fields, {int64_batch(2, 1), int64_batch(1000)}));
  ASSERT_TRUE(nulls_first.ok()) << nulls_first.error().text();
  const ArrowArray& first = nulls_first->columns[0].array;
  // Validity covers only the first batch's two entries, and rows past it, such as row 500, read as
  // non-null.
  EXPECT_EQ(first.valid.size(), 2u);
  EXPECT_TRUE(first.is_null(1));
  EXPECT_FALSE(first.is_null(0));
  EXPECT_FALSE(first.is_null(500));

  const auto nulls_last = read_arrow_ipc_file(
      arrow_test_file(fields, {int64_batch(1000), int64_batch(2, 0), int64_batch(1000)}));
  ASSERT_TRUE(nulls_last.ok()) << nulls_last.error().text();
  const ArrowArray& last = nulls_last->columns[0].array;
  // Validity starts at row 1000, where the null batch begins, and row 1 of that batch is row 1001.
  EXPECT_EQ(last.valid_from, 1000u);
  EXPECT_EQ(last.valid.size(), 2u);
  EXPECT_TRUE(last.is_null(1000));
  EXPECT_FALSE(last.is_null(999));
  EXPECT_FALSE(last.is_null(1001));
  EXPECT_FALSE(last.is_null(1500));
}

}  // namespace
}  // namespace velmoran
