// What the compressed buffers of a record batch announce, against what their columns need and
// against what the file may announce; what they keep, against the budget of the file. A
// refused buffer here holds no frame at all: had the reader tried to decompress it before
// refusing, the failure would name zstd instead.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "support/arrow_file_builder_test_util.h"

namespace velmoran {
namespace {

using testing::arrow_test_file;
using testing::int32_offsets;
using testing::int64s;
using testing::lz4_buffer;
using testing::prefixed;
using testing::TestArrowField;
using testing::TestArrowType;
using testing::TestRecordBatch;
using testing::view;
using testing::zstd_buffer;
using FieldNode = arrow_ipc::FieldNode;

constexpr std::int8_t kLz4 = 0;
constexpr std::int8_t kZstd = 1;
const std::string kNoFrame = "no frame";

TextResult<ArrowTable> read(const std::string& file, ArrowReadLimits limits = {}) {
  return read_arrow_ipc_file(file, limits);
}

// Plain bytes zero-padded to `size`, the most a buffer may announce for them.
std::string padded(std::string bytes, std::size_t size) {
  bytes.resize(size, '\0');
  return bytes;
}

constexpr std::uint32_t kRows = 20;
constexpr std::uint32_t kItems = 30;       // lists of 1 and 2 items by turns
constexpr std::uint32_t kTextBytes = 140;  // texts of 7 bytes each

const std::vector<TestArrowField> kFields = {{"a", TestArrowType::Int64},
                                             {"b", TestArrowType::Boolean},
                                             {"s", TestArrowType::Utf8},
                                             {"l", TestArrowType::Int64List},
                                             {"v", TestArrowType::Utf8View}};

// The buffers of the batch below by position, the most each may announce (its need for 20
// rows, or 30 list items, padded to a multiple of 64 bytes) and the refusal of one byte more.
struct BufferNeed {
  const char* what;
  std::size_t index;
  std::int64_t allowed;
  const char* refusal;
};
const std::vector<BufferNeed> kNeeds = {
    {"validity bits: 3 bytes", 0, 64,
     "the validity buffer of column a announces 65 uncompressed bytes, at most 64 are needed"},
    {"fixed-width values: 20 x 8 bytes", 1, 192,
     "the value buffer of column a announces 193 uncompressed bytes, at most 192 are needed"},
    {"boolean values: 3 bytes", 3, 64,
     "the value buffer of column b announces 65 uncompressed bytes, at most 64 are needed"},
    {"offsets: 21 x 4 bytes", 5, 128,
     "the offset buffer of column s announces 129 uncompressed bytes, at most 128 are needed"},
    {"data up to the last offset: 140 bytes", 6, 192,
     "the data buffer of column s announces 193 uncompressed bytes, at most 192 are needed"},
    {"list offsets: 21 x 4 bytes", 8, 128,
     "the offset buffer of column l announces 129 uncompressed bytes, at most 128 are needed"},
    {"list items by their own node: 30 x 8 bytes", 10, 256,
     "the value buffer of column item announces 257 uncompressed bytes, at most 256 are needed"},
    {"views: 20 x 16 bytes", 12, 320,
     "the view buffer of column v announces 321 uncompressed bytes, at most 320 are needed"},
};

// Five columns of 20 rows; every compressed buffer announces the most its column allows.
TestRecordBatch good_batch() {
  std::vector<std::uint32_t> text_offsets;
  std::vector<std::uint32_t> list_offsets{0};
  std::string views;
  for (std::uint32_t row = 0; row <= kRows; ++row) text_offsets.push_back(row * 7);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    list_offsets.push_back(list_offsets.back() + 1 + row % 2);
    if (row + 1 < kRows) views += view("short");
  }
  views += view(20, 0, 0);  // the first 20 of the 1000 bytes of its data buffer
  TestRecordBatch batch;
  batch.length = kRows;
  batch.codec = kZstd;
  batch.nodes = {FieldNode(kRows, 1), FieldNode(kRows, 0),  FieldNode(kRows, 0),
                 FieldNode(kRows, 0), FieldNode(kItems, 0), FieldNode(kRows, 0)};
  batch.buffers = {
      zstd_buffer(padded("\xfe\xff\x0f", 64)),                 // 0 a: row 0 null
      zstd_buffer(padded(int64s(kRows, 1), 192)),              // 1 a
      "",                                                      // 2 b: no nulls
      zstd_buffer(padded("\x55\x55\x05", 64)),                 // 3 b
      "",                                                      // 4 s
      zstd_buffer(padded(int32_offsets(text_offsets), 128)),   // 5 s
      zstd_buffer(padded(std::string(kTextBytes, 't'), 192)),  // 6 s
      "",                                                      // 7 l
      zstd_buffer(padded(int32_offsets(list_offsets), 128)),   // 8 l
      "",                                                      // 9 item
      zstd_buffer(padded(int64s(kItems, 100), 256)),           // 10 item
      "",                                                      // 11 v
      zstd_buffer(views),                                      // 12 v
      zstd_buffer(std::string(1000, 'v')),                     // 13 v: the views' data
  };
  batch.variadic_counts = {1};
  return batch;
}

TEST(ArrowIpcAnnouncedSizes, BuffersMayAnnounceTheirColumnsNeedsPaddedTo64Bytes) {
  const auto table = read(arrow_test_file(kFields, {good_batch()}));
  ASSERT_TRUE(table.ok()) << table.error().text();
  const std::pmr::vector<ArrowColumn>& columns = table->columns;
  EXPECT_TRUE(columns[0].array.is_null(0));
  EXPECT_EQ(columns[0].array.value_at<std::int64_t>(19), 20);
  EXPECT_TRUE(columns[1].array.bool_at(18));
  EXPECT_EQ(columns[2].array.bytes_at(19), "ttttttt");
  EXPECT_EQ(columns[3].array.items_at(19).end, kItems);
  EXPECT_EQ(columns[3].array.children[0].value_at<std::int64_t>(29), 129);
  // Views need not refer to all of their data buffers, which only the budget bounds.
  EXPECT_EQ(columns[4].array.bytes_at(19), std::string(20, 'v'));
}

TEST(ArrowIpcAnnouncedSizes, RefusesABufferThatAnnouncesMoreThanItsColumnNeeds) {
  for (const BufferNeed& need : kNeeds) {
    TestRecordBatch batch = good_batch();
    batch.buffers[need.index] = prefixed(need.allowed + 1, kNoFrame);
    const auto table = read(arrow_test_file(kFields, {batch}));
    ASSERT_FALSE(table.ok()) << need.what;
    EXPECT_EQ(table.error().text(), "record batch 0: " + std::string(need.refusal)) << need.what;
  }
}

// Each case: the batches of its columns, one Int64 column unless named; its reason, exactly.
struct Refusal {
  const char* name;
  std::vector<TestRecordBatch> batches;
  const char* reason;
  std::vector<TestArrowField> fields = {{"a", TestArrowType::Int64}};
};

// `columns` Int64 columns of `rows` rows, each with the buffers `validity` and `values`.
TestRecordBatch int64_batch(std::int64_t rows, std::vector<std::string> buffers,
                            std::size_t columns = 1) {
  TestRecordBatch batch;
  batch.length = rows;
  batch.codec = kZstd;
  for (std::size_t i = 0; i < columns; ++i) {
    batch.nodes.emplace_back(rows, 0);
    batch.buffers.insert(batch.buffers.end(), buffers.begin(), buffers.end());
  }
  return batch;
}

// A column of `rows` texts whose offsets start past 0, a zstd frame of their own, over the
// bytes `data`; and one of lists over `items` Int64s, 5 and on.
TestRecordBatch texts_past_zero(std::int64_t rows, const std::vector<std::uint32_t>& offsets,
                                const std::string& data) {
  return int64_batch(rows, {"", zstd_buffer(int32_offsets(offsets)), zstd_buffer(data)});
}
TestRecordBatch lists_past_zero(std::int64_t rows, const std::vector<std::uint32_t>& offsets,
                                std::size_t items) {
  TestRecordBatch batch = int64_batch(
      rows, {"", zstd_buffer(int32_offsets(offsets)), "", zstd_buffer(int64s(items, 5))});
  batch.nodes.emplace_back(static_cast<std::int64_t>(items), 0);
  return batch;
}

TEST(ArrowIpcAnnouncedSizes, OffsetsMayStartPastZeroAndTheirDataNeedsUpToTheLast) {
  const std::vector<TestArrowField> texts{{"x", TestArrowType::Utf8}};
  const std::vector<TestArrowField> lists{{"x", TestArrowType::Int64List}};
  // No rows, their one offset 2 over a data buffer of those 2 bytes, or over 2 items.
  const auto no_texts = read(arrow_test_file(texts, {texts_past_zero(0, {2}, "ab")}));
  ASSERT_TRUE(no_texts.ok()) << no_texts.error().text();
  EXPECT_EQ(no_texts->columns[0].array.length, 0u);
  const auto texts_past_3 = read(arrow_test_file(texts, {texts_past_zero(2, {3, 4, 6}, "xyzabc")}));
  ASSERT_TRUE(texts_past_3.ok()) << texts_past_3.error().text();
  EXPECT_EQ(texts_past_3->columns[0].array.bytes_at(0), "a");
  EXPECT_EQ(texts_past_3->columns[0].array.bytes_at(1), "bc");
  const auto no_lists = read(arrow_test_file(lists, {lists_past_zero(0, {2}, 2)}));
  ASSERT_TRUE(no_lists.ok()) << no_lists.error().text();
  EXPECT_EQ(no_lists->columns[0].array.length, 0u);
  const auto lists_past_1 = read(arrow_test_file(lists, {lists_past_zero(1, {1, 3}, 3)}));
  ASSERT_TRUE(lists_past_1.ok()) << lists_past_1.error().text();
  const ArrowArray& list = lists_past_1->columns[0].array;
  ASSERT_EQ(list.items_at(0).end - list.items_at(0).begin, 2u);
  EXPECT_EQ(list.children[0].value_at<std::int64_t>(list.items_at(0).begin), 6);
  // The data of rows may announce no more than the last offset, padded to 64 bytes.
  TestRecordBatch past_the_last = texts_past_zero(1, {0, 2}, "");
  past_the_last.buffers[2] = prefixed(65, kNoFrame);
  const auto refused = read(arrow_test_file(texts, {past_the_last}));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(),
            "record batch 0: the data buffer of column x announces 65 uncompressed bytes, at "
            "most 64 are needed");
}

// A column of no rows, of one offset or none, refers to no data, whatever its data buffer
// holds: compressed with either codec, of a byte, past the padding of 64 or of a thousand.
// Its one offset stays within that data as any offset does.
TEST(ArrowIpcAnnouncedSizes, AnEmptyColumnNeedsNoData) {
  const std::vector<TestArrowField> texts{{"x", TestArrowType::Utf8}};
  const auto frame_of = [](std::int8_t codec, const std::string& data) {
    return codec == kZstd ? zstd_buffer(data) : lz4_buffer(data);
  };
  for (const std::int8_t codec : {kZstd, kLz4}) {
    for (const std::size_t size : {1u, 2u, 5u, 64u, 65u, 1000u}) {
      const std::string data(size, 'd');
      for (const std::vector<std::uint32_t>& offsets :
           {std::vector<std::uint32_t>{}, {0}, {static_cast<std::uint32_t>(size)}}) {
        TestRecordBatch batch =
            int64_batch(0, {"", frame_of(codec, int32_offsets(offsets)), frame_of(codec, data)});
        batch.codec = codec;
        const auto empty = read(arrow_test_file(texts, {batch}));
        const std::string named = "codec " + std::to_string(codec) + ", " + std::to_string(size) +
                                  " bytes, " + std::to_string(offsets.size()) + " offsets";
        ASSERT_TRUE(empty.ok()) << named << ": " << empty.error().text();
        EXPECT_EQ(empty->columns[0].array.length, 0u) << named;
      }
    }
  }
  const auto past_the_data = read(arrow_test_file(texts, {texts_past_zero(0, {3}, "ab")}));
  ASSERT_FALSE(past_the_data.ok());
  EXPECT_EQ(past_the_data.error().text(),
            "record batch 0: offset 0 of column x is 3, outside 0 to 2");
}

// A Utf8 column of `rows` rows without nulls, none of its buffers a frame.
TestRecordBatch unframed_text_batch(std::int64_t rows) {
  TestRecordBatch batch =
      int64_batch(rows, {"", prefixed((rows + 1) * 4, kNoFrame), prefixed(0, "")});
  return batch;
}

// Rows of FixedSizeList<Int64> of no items, whose item child holds 8 items all the same.
TestRecordBatch no_items_batch(std::int64_t rows) {
  TestRecordBatch batch = int64_batch(rows, {"", "", zstd_buffer(int64s(8, 1))});
  batch.nodes.emplace_back(8, 0);
  return batch;
}

// A view column of `rows` rows without nulls, its views announcing 16 bytes a row and holding
// no frame, beside one empty data buffer.
TestRecordBatch unframed_views_batch(std::int64_t rows) {
  TestRecordBatch batch = int64_batch(rows, {"", prefixed(rows * 16, kNoFrame), prefixed(0, "")});
  batch.variadic_counts = {1};
  return batch;
}

// One list of `items` nulls, beside a view column whose one data buffer holds 32 MiB that no
// view refers to: enough, announced, for the items.
TestRecordBatch null_items_beside_unused_data(std::int64_t items) {
  TestRecordBatch batch =
      int64_batch(1, {"", prefixed(-1, int32_offsets({0, static_cast<std::uint32_t>(items)})), "",
                      prefixed(-1, view("a")), zstd_buffer(std::string(32 << 20, '\0'))});
  batch.nodes = {FieldNode(1, 0), FieldNode(items, items), FieldNode(1, 0)};
  batch.variadic_counts = {1};
  return batch;
}

std::vector<Refusal> refusals() {
  constexpr std::int64_t kMiB = std::int64_t{1} << 20;
  TestRecordBatch untaken = int64_batch(3, {"", zstd_buffer(int64s(3, 1)), prefixed(64, kNoFrame)});
  return {
      {"a buffer of no column",
       {untaken},
       "record batch 0: buffer 2 belongs to no column and announces 64 uncompressed bytes"},
      {"a batch announcing more than a file may, refused before its first buffer",
       {int64_batch(512 * kMiB, {prefixed(64 * kMiB, kNoFrame), prefixed(4096 * kMiB, kNoFrame)})},
       "record batch 0: buffer 1: a buffer announces 4294967296 uncompressed bytes, more than "
       "the 4227858432 bytes left of the limit of 4294967296"},
      {"a second batch announcing more than a file may, refused before the first",
       {int64_batch(256 * kMiB, {"", prefixed(2048 * kMiB, kNoFrame)}),
        int64_batch(256 * kMiB + 8, {"", prefixed(2048 * kMiB + 64, kNoFrame)})},
       "record batch 1: buffer 1: a buffer announces 2147483712 uncompressed bytes, more than "
       "the 2147483648 bytes left of the limit of 4294967296"},
      {"a buffer keeping more than the budget, refused before it is decompressed",
       {int64_batch(128 * kMiB + 8, {"", prefixed(1024 * kMiB + 64, kNoFrame)})},
       "record batch 0: the value buffer of column a keeps 1073741888 bytes, more than the "
       "1073741824 bytes left of the limit of 1073741824"},
      {"two columns keeping more than the budget, refused before the first is decompressed",
       {int64_batch(128 * kMiB, {"", prefixed(1024 * kMiB, kNoFrame)}, 2)},
       "record batch 0: the value buffer of column b keeps 1073741824 bytes, more than the 0 "
       "bytes left of the limit of 1073741824",
       {{"a", TestArrowType::Int64}, {"b", TestArrowType::Int64}}},
      {"a third column past the budget, refused before the first is decompressed",
       {int64_batch(48 * kMiB, {"", prefixed(384 * kMiB, kNoFrame)}, 3)},
       "record batch 0: the value buffer of column c keeps 402653184 bytes, more than the "
       "268435456 bytes left of the limit of 1073741824",
       {{"a", TestArrowType::Int64}, {"b", TestArrowType::Int64}, {"c", TestArrowType::Int64}}},
      {"a second batch past the budget, refused before the first is decompressed",
       {int64_batch(96 * kMiB, {"", prefixed(768 * kMiB, kNoFrame)}),
        int64_batch(96 * kMiB, {"", prefixed(768 * kMiB, kNoFrame)})},
       "record batch 1: the value buffer of column a keeps 805306368 bytes, more than the "
       "268435456 bytes left of the limit of 1073741824"},
      {"offsets held at 8 bytes a row past the budget, refused before they are decompressed",
       {unframed_text_batch(100 * kMiB)},
       "record batch 0: the offset buffer of column a keeps 1258291212 bytes, more than the "
       "1073741824 bytes left of the limit of 1073741824",
       {{"a", TestArrowType::Utf8}}},
      {"views held at 12 bytes a row beside their 16 past the budget, refused before any is "
       "decompressed",
       {unframed_views_batch(40'000'000)},
       "record batch 0: the view buffer of column v keeps 1120000000 bytes, more than the "
       "1073741824 bytes left of the limit of 1073741824",
       {{"v", TestArrowType::Utf8View}}},
      {"items of no bytes that the kept bytes cannot hold, though an unused buffer announces them",
       {null_items_beside_unused_data(std::int64_t{1} << 28)},
       "record batch 0: column item keeps 268435456 elements, more than the 52 bytes the "
       "buffers of its record batch keep can hold",
       {{"l", TestArrowType::NullList}, {"v", TestArrowType::Utf8View}}},
      {"rows that the kept bytes cannot hold, though the announced ones could",
       {no_items_batch(kRowsWithoutBodyBytes + 1)},
       "record batch 0: a record batch announces 65537 rows, more than the 0 bytes its buffers "
       "keep can hold",
       {{"a", TestArrowType::NoInt64s}}},
  };
}

TEST(ArrowIpcAnnouncedSizes, RefusesSizesBeyondTheBudgetsOrAnyColumnBeforeDecompressing) {
  for (const Refusal& refusal : refusals()) {
    const auto table = read(arrow_test_file(refusal.fields, refusal.batches));
    ASSERT_FALSE(table.ok()) << refusal.name;
    EXPECT_EQ(table.error().text(), refusal.reason) << refusal.name;
  }
}

// A text column of 1000 rows whose bitmap, compressed, makes row `last_valid` its last valid
// one, or none; its offsets hold no frame.
std::string text_valid_up_to(std::optional<std::size_t> last_valid) {
  std::string bitmap(125, '\0');
  if (last_valid) bitmap[*last_valid / 8] = static_cast<char>(1 << (*last_valid % 8));
  TestRecordBatch batch = unframed_text_batch(1000);
  batch.nodes = {FieldNode(1000, last_valid ? 999 : 1000)};
  batch.buffers[0] = zstd_buffer(bitmap);
  return arrow_test_file({{"s", TestArrowType::Utf8}}, {batch});
}

TEST(ArrowIpcAnnouncedSizes, OffsetsAreWeighedAsFarAsTheLastValidRowTheBitmapGives) {
  // The bitmap keeps 125 bytes and holds 1000; the offsets hold 1001 x 8 and keep 4 bytes an
  // offset as far as the last valid row.
  constexpr std::uint64_t kKept = 125 + 1000 + 1001 * 8 + 11 * 4;
  const auto refused = read(text_valid_up_to(9), {.kept_bytes = kKept - 1});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(),
            "record batch 0: the offset buffer of column s keeps 8052 bytes, more than the 8051 "
            "bytes left of the limit of 9176");
  // Weighed within the budget, the offsets are decompressed, and hold no frame.
  const auto weighed = read(text_valid_up_to(9), {.kept_bytes = kKept});
  ASSERT_FALSE(weighed.ok());
  EXPECT_THAT(weighed.error().text(), ::testing::HasSubstr("buffer 1: zstd: "));
  const auto all_null = read(text_valid_up_to(std::nullopt), {.kept_bytes = kKept - 44});
  ASSERT_FALSE(all_null.ok());
  EXPECT_THAT(all_null.error().text(), ::testing::HasSubstr("buffer 1: zstd: "));
}

TEST(ArrowIpcAnnouncedSizes, RowsOfNoBytesAreBoundedByTheKeptBytes) {
  const auto table = read(
      arrow_test_file({{"a", TestArrowType::NoInt64s}}, {no_items_batch(kRowsWithoutBodyBytes)}));
  ASSERT_TRUE(table.ok()) << table.error().text();
  EXPECT_EQ(table->columns[0].array.length, kRowsWithoutBodyBytes);
  EXPECT_EQ(table->columns[0].array.children[0].length, 0u);
}

}  // namespace
}  // namespace velmoran
