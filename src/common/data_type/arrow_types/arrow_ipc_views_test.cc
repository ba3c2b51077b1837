// What the reader makes of views: the bytes that they refer to kept once, however many views
// share them, and each element the place of its bytes among them and their length; the bytes
// of views that hold their own beside them. Every view is checked as it was when each held a
// copy of its bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "support/arrow_array_test_util.h"
#include "support/arrow_file_builder_test_util.h"

namespace velmoran {
namespace {

using testing::arrow_test_file;
using testing::int32_offsets;
using testing::raw;
using testing::slice_arrow_array;
using testing::TestArrowField;
using testing::TestArrowType;
using testing::TestRecordBatch;
using testing::view;
using testing::zstd_buffer;
using FieldNode = arrow_ipc::FieldNode;

constexpr std::int8_t kZstd = 1;

// A batch of one view column of `rows` rows: its validity ("" when none is null, with `nulls`
// nulls otherwise), its views and its data buffers, each as stored.
TestRecordBatch views_batch(std::int64_t rows, std::string validity, std::string views,
                            std::vector<std::string> data, std::int64_t nulls = 0) {
  TestRecordBatch batch;
  batch.length = rows;
  batch.codec = kZstd;
  batch.nodes = {FieldNode(rows, nulls)};
  batch.buffers = {std::move(validity), std::move(views)};
  batch.variadic_counts = {static_cast<std::int64_t>(data.size())};
  batch.buffers.insert(batch.buffers.end(), data.begin(), data.end());
  return batch;
}

// `count` views of all `size` bytes of data buffer 0.
std::string views_of_all(std::size_t count, std::uint32_t size) {
  std::string views;
  for (std::size_t i = 0; i < count; ++i) views += view(size, 0, 0);
  return views;
}

TextResult<ArrowTable> read_views(const std::vector<TestRecordBatch>& batches,
                                  TestArrowType type = TestArrowType::Utf8View) {
  return read_arrow_ipc_file(arrow_test_file({{"v", type}}, batches));
}

std::vector<std::string> texts(const ArrowArray& array) {
  std::vector<std::string> texts;
  for (std::size_t row = 0; row < array.length; ++row) {
    texts.push_back(array.is_null(row) ? "null" : std::string(array.bytes_at(row)));
  }
  return texts;
}

// 64 KiB of two-byte characters, which the UTF-8 check decodes one by one.
const std::string kText = [] {
  std::string text;
  for (int i = 0; i < 32 * 1024; ++i) text += "\xc3\xa9";
  return text;
}();
constexpr std::size_t kTextViews = 300;

// Each case: the text's data buffer as stored; whether the column shows it in place.
struct SharedText {
  const char* name;
  std::string data;
  bool in_place;
};

const std::vector<SharedText> kSharedTexts = {
    {"compressed", zstd_buffer(kText), false},
    {"stored raw", raw(kText), true},
};

TEST(ArrowIpcViews, ViewsOfOneTextHoldItOnceAndAPlaceEach) {
  for (const SharedText& shared : kSharedTexts) {
    const auto one =
        read_views({views_batch(1, "", raw(views_of_all(1, 64 << 10)), {shared.data})});
    const auto many = read_views(
        {views_batch(kTextViews, "", raw(views_of_all(kTextViews, 64 << 10)), {shared.data})});
    ASSERT_TRUE(one.ok()) << shared.name << ": " << one.error().text();
    ASSERT_TRUE(many.ok()) << shared.name << ": " << many.error().text();
    const ArrowArray& column = many->columns[0].array;
    ASSERT_EQ(column.length, kTextViews) << shared.name;
    EXPECT_EQ(column.data.size(), kText.size()) << shared.name;
    EXPECT_EQ(column.data.is_view(), shared.in_place) << shared.name;
    EXPECT_EQ(column.element_bytes(0, kTextViews), kTextViews * kText.size()) << shared.name;
    for (std::size_t row = 0; row < kTextViews; ++row) {
      ASSERT_EQ(column.bytes_at(row), kText) << shared.name << ", row " << row;
    }
    // Each more view holds its place (12 bytes) and its range listed (24), not a copy.
    EXPECT_LT(many->account->peak(), one->account->peak() + (kTextViews - 1) * 64) << shared.name;
  }
}

// One row of a List<Utf8View> of `count` views of all of kText.
TextResult<ArrowTable> list_of_views_of_the_text(std::size_t count) {
  TestRecordBatch batch;
  batch.length = 1;
  batch.codec = kZstd;
  batch.nodes = {FieldNode(1, 0), FieldNode(static_cast<std::int64_t>(count), 0)};
  batch.buffers = {"", raw(int32_offsets({0, static_cast<std::uint32_t>(count)})), "",
                   raw(views_of_all(count, 64 << 10)), zstd_buffer(kText)};
  batch.variadic_counts = {1};
  return read_views({batch}, TestArrowType::Utf8ViewList);
}

TEST(ArrowIpcViews, AListOfViewsOfOneTextHoldsItOnce) {
  const auto one = list_of_views_of_the_text(1);
  const auto many = list_of_views_of_the_text(kTextViews);
  ASSERT_TRUE(one.ok()) << one.error().text();
  ASSERT_TRUE(many.ok()) << many.error().text();
  const ArrowArray& list = many->columns[0].array;
  const ArrowArray& items = list.children[0];
  const auto [begin, end] = list.items_at(0);
  EXPECT_EQ(end - begin, kTextViews);
  EXPECT_EQ(items.element_bytes(begin, end), kTextViews * kText.size());
  EXPECT_EQ(items.data.size(), kText.size());
  EXPECT_EQ(items.bytes_at(end - 1), kText);
  EXPECT_LT(many->account->peak(), one->account->peak() + (kTextViews - 1) * 64);
}

// 60 bytes, each a letter of its own place.
const std::string kLetters = [] {
  std::string letters;
  for (char c = 'A'; letters.size() < 60; c = c == 'Z' ? 'a' : c == 'z' ? '0' : c + 1) {
    letters += c;
  }
  return letters;
}();

TEST(ArrowIpcViews, OverlappingViewsKeepTheirRangesJoined) {
  // [0, 20), [5, 30), [40, 60) twice, [42, 58) within it: 50 bytes kept.
  const std::string views =
      view(20, 0, 0) + view(25, 0, 5) + view(20, 0, 40) + view(16, 0, 42) + view(20, 0, 40);
  const auto table = read_views({views_batch(5, "", raw(views), {zstd_buffer(kLetters)})});
  ASSERT_TRUE(table.ok()) << table.error().text();
  const ArrowArray& column = table->columns[0].array;
  EXPECT_EQ(texts(column),
            (std::vector<std::string>{kLetters.substr(0, 20), kLetters.substr(5, 25),
                                      kLetters.substr(40, 20), kLetters.substr(42, 16),
                                      kLetters.substr(40, 20)}));
  EXPECT_EQ(column.data.size(), 50u);
  EXPECT_EQ(column.element_bytes(1, 4), 25u + 20 + 16);
}

TEST(ArrowIpcViews, InlineAndReferringViewsShareOneDataOfEachBufferOnce) {
  // Buffer 0 raw, buffer 1 compressed; a null row's view would lie past both.
  const std::string views = view("short") + view(20, 0, 5) + view("") + view(13, 1, 30) +
                            view("twelve bytes") + view(99, 1, 99) + view(20, 0, 5) +
                            view(30, 1, 20);
  const auto table = read_views(
      {views_batch(8, raw("\xdf"), raw(views), {raw(kLetters), zstd_buffer(kLetters)}, 1)});
  ASSERT_TRUE(table.ok()) << table.error().text();
  const ArrowArray& column = table->columns[0].array;
  EXPECT_EQ(texts(column),
            (std::vector<std::string>{"short", kLetters.substr(5, 20), "", kLetters.substr(30, 13),
                                      "twelve bytes", "null", kLetters.substr(5, 20),
                                      kLetters.substr(20, 30)}));
  // Of buffer 0 [5, 25), of buffer 1 [20, 50), and the 17 bytes of the inline views.
  EXPECT_EQ(column.data.size(), 20u + 30 + 17);
  EXPECT_EQ(column.element_bytes(0, 8), 5u + 20 + 13 + 12 + 20 + 30);
}

TEST(ArrowIpcViews, ViewsOfRecordBatchesJoinedFindTheirBytesInTheirOwnBatchsData) {
  const TestRecordBatch first =
      views_batch(3, "", raw(view(20, 0, 0) + view("one") + view(20, 0, 0)), {raw(kLetters)});
  const TestRecordBatch nulls = views_batch(
      2, raw(std::string(1, '\0')), raw(view(20, 0, 0) + view("x")), {zstd_buffer(kLetters)}, 2);
  const TestRecordBatch last = views_batch(2, "", raw(view(14, 0, 40) + view("two")),
                                           {zstd_buffer(std::string(40, '-') + kLetters)});
  const auto table = read_views({first, nulls, last});
  ASSERT_TRUE(table.ok()) << table.error().text();
  const ArrowArray& column = table->columns[0].array;
  EXPECT_EQ(texts(column),
            (std::vector<std::string>{kLetters.substr(0, 20), "one", kLetters.substr(0, 20), "null",
                                      "null", kLetters.substr(0, 14), "two"}));
  EXPECT_EQ(column.data.size(), 20u + 3 + 14 + 3);
  EXPECT_EQ(column.lengths.size(), 7u);
  EXPECT_EQ(column.element_bytes(2, 7), 20u + 14 + 3);
  const ArrowArray slice = slice_arrow_array(column, 4, 7);
  EXPECT_EQ(texts(slice), (std::vector<std::string>{"null", kLetters.substr(0, 14), "two"}));
  EXPECT_EQ(slice.data.size(), 14u + 3);
}

TEST(ArrowIpcViews, ElementBytesOfTextsAreTheirOffsetsApart) {
  TestRecordBatch texts;
  texts.length = 3;
  texts.nodes = {FieldNode(3, 0)};
  texts.buffers = {"", int32_offsets({0, 2, 2, 7}), "abcdefg"};
  const auto table = read_arrow_ipc_file(arrow_test_file({{"s", TestArrowType::Utf8}}, {texts}));
  ASSERT_TRUE(table.ok()) << table.error().text();
  const ArrowArray& column = table->columns[0].array;
  EXPECT_EQ(column.element_bytes(0, 3), 7u);
  EXPECT_EQ(column.element_bytes(1, 3), 5u);
  EXPECT_EQ(column.element_bytes(1, 1), 0u);
  EXPECT_EQ(empty_arrow_array(column.type).element_bytes(0, 0), 0u);
}

// 16 'a', an é at 16, 16 'b', a byte of no character at 34, 16 'c', a 日 at 51, 16 'd'.
const std::string kMixed = std::string(16, 'a') + "\xc3\xa9" + std::string(16, 'b') + "\xff" +
                           std::string(16, 'c') + "\xe6\x97\xa5" + std::string(16, 'd');

// Each case: the views of a column over kMixed; the failure of a text column, or none.
struct TextCase {
  const char* name;
  std::string views;
  const char* failure;
};

const std::vector<TextCase> kTextCases = {
    {"views that start and end where characters do, around the byte of none",
     view(18, 0, 0) + view(18, 0, 16) + view(19, 0, 35) + view(19, 0, 51) + view(34, 0, 0) +
         view(16, 0, 18) + view(16, 0, 35),
     nullptr},
    {"a view that starts within a character", view(18, 0, 0) + view(17, 0, 17),
     "record batch 0: element 1 of column v is not valid UTF-8"},
    {"a view that ends within a character, after one that takes it whole",
     view(19, 0, 35) + view(17, 0, 35), "record batch 0: element 1 of column v is not valid UTF-8"},
    {"a view that ends within a character decoded for a longer one",
     view(19, 0, 35) + view(13, 0, 38) + view(15, 0, 37),
     "record batch 0: element 2 of column v is not valid UTF-8"},
    {"the first in the rows' order of two views over the byte of none",
     view(15, 0, 35) + view(22, 0, 18) + view(20, 0, 30),
     "record batch 0: element 1 of column v is not valid UTF-8"},
    {"an inline view of no text after a valid one", view(18, 0, 0) + view("\xff"),
     "record batch 0: element 1 of column v is not valid UTF-8"},
};

TEST(ArrowIpcViews, EachTextViewIsCheckedOnItsOwnBytesWhereverOthersShareThem) {
  for (const TextCase& text : kTextCases) {
    const auto rows = static_cast<std::int64_t>(text.views.size() / 16);
    const std::vector<TestRecordBatch> batch{
        views_batch(rows, "", raw(text.views), {zstd_buffer(kMixed)})};
    const auto table = read_views(batch);
    if (text.failure == nullptr) {
      EXPECT_TRUE(table.ok()) << text.name << ": " << table.error().text();
    } else {
      ASSERT_FALSE(table.ok()) << text.name;
      EXPECT_EQ(table.error().text(), text.failure) << text.name;
    }
    const auto binary = read_views(batch, TestArrowType::BinaryView);
    EXPECT_TRUE(binary.ok()) << text.name << ", binary: " << binary.error().text();
  }
}

// Each case: the views of a column over two data buffers of 60 bytes; its refusal.
const std::vector<TextCase> kFaultyViews = {
    {"a negative length", view(18, 0, 0) + view(0xffffffff, 0, 0),
     "record batch 0: a view of column v has a negative length"},
    {"a buffer past the data buffers", view(13, 2, 0),
     "record batch 0: a view of column v lies outside its data buffers"},
    {"a negative buffer", view(13, 0xffffffff, 0),
     "record batch 0: a view of column v lies outside its data buffers"},
    {"a negative offset", view(13, 1, 0xfffffff0),
     "record batch 0: a view of column v lies outside its data buffers"},
    {"bytes past the end of its buffer", view(13, 1, 48),
     "record batch 0: a view of column v lies outside its data buffers"},
};

TEST(ArrowIpcViews, ViewsOutsideTheirDataAreRefused) {
  for (const TextCase& faulty : kFaultyViews) {
    const auto rows = static_cast<std::int64_t>(faulty.views.size() / 16);
    const auto table = read_views(
        {views_batch(rows, "", raw(faulty.views), {raw(kLetters), zstd_buffer(kLetters)})});
    ASSERT_FALSE(table.ok()) << faulty.name;
    EXPECT_EQ(table.error().text(), faulty.failure) << faulty.name;
  }
  const auto last_byte = read_views(
      {views_batch(1, "", raw(view(13, 1, 47)), {raw(kLetters), zstd_buffer(kLetters)})});
  EXPECT_TRUE(last_byte.ok()) << last_byte.error().text();
}

}  // namespace
}  // namespace velmoran
