// What the reader keeps of a compressed buffer: only the bytes that the valid rows of its
// column use, the rest decompressed all the same and dropped, and what it holds beside them.
// Each batch below stores every buffer raw but the one whose kept bytes it shows, so the budget
// counts of the others only what the column holds beside the answer's bytes (validity a byte a
// row, offsets widened, the places of views, the bytes inline ones hold and the ranges they
// list, raw bytes gathered beside others, the ranges of list items kept apart): at exactly
// what the file keeps and holds the reader reads it, and at one byte less it refuses it,
// naming what it took last.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_type/arrow_types/arrow_ipc_file.h"
#include "common/data_type/arrow_types/column_conversion.h"
#include "common/data_type/arrow_types/list_conversion.h"
#include "common/data_type/value_cell.h"
#include "support/arrow_file_builder_test_util.h"

namespace velmoran {
namespace {

using testing::arrow_test_file;
using testing::int32_offsets;
using testing::int64s;
using testing::lz4_buffer;
using testing::raw;
using testing::TestArrowField;
using testing::TestArrowType;
using testing::TestRecordBatch;
using testing::view;
using testing::zstd_buffer;
using FieldNode = arrow_ipc::FieldNode;
using K = ValueTypeKind;

constexpr std::int8_t kLz4 = 0;
constexpr std::int8_t kZstd = 1;

TextResult<ArrowTable> read(const std::string& file, std::uint64_t kept_bytes) {
  return read_arrow_ipc_file(file, ArrowReadLimits{.kept_bytes = kept_bytes});
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// Row `row` of `array`; a null list shows the items it still has after "null".
std::string cell(const ArrowArray& array, std::size_t row) {
  std::vector<std::string> parts;
  switch (array.type->id) {
    case ArrowTypeId::Int64:
      return array.is_null(row) ? "null" : std::to_string(array.value_at<std::int64_t>(row));
    case ArrowTypeId::UInt64:
      return array.is_null(row) ? "null" : std::to_string(array.value_at<std::uint64_t>(row));
    case ArrowTypeId::Utf8:
    case ArrowTypeId::Utf8View:
      return array.is_null(row) ? "null" : '"' + std::string(array.bytes_at(row)) + '"';
    case ArrowTypeId::List:
    case ArrowTypeId::FixedSizeList: {
      const auto [begin, end] = array.items_at(row);
      for (std::size_t i = begin; i < end; ++i) parts.push_back(cell(array.children[0], i));
      if (array.is_null(row)) return parts.empty() ? "null" : "null[" + joined(parts) + "]";
      return "[" + joined(parts) + "]";
    }
    case ArrowTypeId::Struct:
      for (const ArrowArray& child : array.children) parts.push_back(cell(child, row));
      return "{" + joined(parts) + "}";
    default:
      return "?";
  }
}

std::string cells(const ArrowArray& array) {
  std::vector<std::string> parts;
  for (std::size_t row = 0; row < array.length; ++row) parts.push_back(cell(array, row));
  return joined(parts);
}

TestRecordBatch batch(std::int64_t rows, std::vector<FieldNode> nodes,
                      std::vector<std::string> buffers, std::vector<std::int64_t> variadic = {}) {
  TestRecordBatch batch;
  batch.length = rows;
  batch.codec = kZstd;
  batch.nodes = std::move(nodes);
  batch.buffers = std::move(buffers);
  batch.variadic_counts = std::move(variadic);
  return batch;
}

// Each case: one column; what the reader takes last, which one byte less refuses; the bytes
// the file keeps and holds; what it reads.
struct KeptCase {
  const char* name;
  TestArrowField field;
  TestRecordBatch batch;
  const char* last;
  std::uint64_t kept;
  std::string cells;
};

// Texts "ab", null, "cde", null: the nulls span `spanned` and 11 bytes.
TestRecordBatch texts_under_trailing_nulls(std::uint32_t spanned = 40) {
  return batch(4, {FieldNode(4, 2)},
               {raw("\x05"), raw(int32_offsets({0, 2, 2 + spanned, 5 + spanned, 16 + spanned})),
                zstd_buffer("ab" + std::string(spanned, 'w') + "cde" + std::string(11, 't'))});
}

// Lists [1, 2], null over [3], [4], null over [5, 6, 7]; `item_values` stores the items.
TestRecordBatch lists_under_trailing_nulls(std::string item_values) {
  return batch(4, {FieldNode(4, 2), FieldNode(7, 0)},
               {raw("\x05"), raw(int32_offsets({0, 2, 3, 4, 7})), "", std::move(item_values)});
}

// Lists of lists: [[1], [2, 3], a null list over [4, 5]], then a null over [[6]]. The outer
// valid row keeps three inner lists, and those the items up to the end of the second.
TestRecordBatch lists_of_lists(bool compressed_inner_offsets) {
  const std::string inner_offsets = int32_offsets({0, 1, 3, 5, 6});
  return batch(2, {FieldNode(2, 1), FieldNode(4, 1), FieldNode(6, 0)},
               {raw("\x01"), raw(int32_offsets({0, 3, 4})), raw("\x0b"),
                compressed_inner_offsets ? zstd_buffer(inner_offsets) : raw(inner_offsets), "",
                compressed_inner_offsets ? raw(int64s(6, 1)) : zstd_buffer(int64s(6, 1))});
}

// Views of two data buffers: 20 bytes at 5 of the first, 13 at 0 of the second, a null one
// that would lie at 100 of the first, and one held inline. `compressed`: the data buffer
// stored compressed.
TestRecordBatch views_of_two_buffers(std::size_t compressed) {
  std::string data[2] = {std::string(200, 'a'), std::string(50, 'b')};
  data[compressed] = zstd_buffer(data[compressed]);
  data[1 - compressed] = raw(data[1 - compressed]);
  return batch(
      4, {FieldNode(4, 1)},
      {raw("\x0b"), raw(view(20, 0, 5) + view(13, 1, 0) + view(30, 0, 100) + view("short")),
       data[0], data[1]},
      {2});
}

// Lists of lists, valid, null, valid, null: [[1], [2, 3]], null over two inner lists,
// [[7], [null, 9]], null over one. The valid rows keep inner lists apart (0 to 2, 4 to 6) and
// those items apart (0 to 3, 6 to 9); every buffer is compressed.
TestRecordBatch lists_of_lists_apart() {
  std::string items = int64s(11, 1);
  return batch(4, {FieldNode(4, 2), FieldNode(7, 0), FieldNode(11, 1)},
               {zstd_buffer("\x05"), zstd_buffer(int32_offsets({0, 2, 4, 6, 7})), "",
                zstd_buffer(int32_offsets({0, 1, 3, 5, 6, 7, 9, 11})), zstd_buffer("\x7f\x07"),
                zstd_buffer(items)});
}

std::vector<KeptCase> kept_cases() {
  const std::string views =
      '"' + std::string(20, 'a') + "\", \"" + std::string(13, 'b') + "\", null, \"short\"";
  return {
      {"text: the data of the valid rows alone",
       {"s", TestArrowType::Utf8},
       texts_under_trailing_nulls(),
       "the data buffer of column s keeps 5 bytes",
       4 + 5 * 8 + 5,
       "\"ab\", null, \"cde\", null"},
      {"text: a null row's span of a few bytes is kept, as a range apart would cost more",
       {"s", TestArrowType::Utf8},
       texts_under_trailing_nulls(32),
       "the data buffer of column s keeps 37 bytes",
       4 + 5 * 8 + 37,
       "\"ab\", null, \"cde\", null"},
      {"text: a valid row after a null one over many bytes keeps its own",
       {"s", TestArrowType::Utf8},
       batch(3, {FieldNode(3, 1)},
             {raw("\x05"), raw(int32_offsets({0, 1, 4097, 4097})),
              zstd_buffer("a" + std::string(4096, 'n'))}),
       "the data buffer of column s keeps 1 bytes",
       3 + 4 * 8 + 1,
       "\"a\", null, \"\""},
      {"text: its offsets as far as the last valid row, and 8 bytes a row held",
       {"s", TestArrowType::Utf8},
       batch(3, {FieldNode(3, 2)},
             {raw("\x01"), zstd_buffer(int32_offsets({0, 1, 2, 3})), raw("abc")}),
       "the offset buffer of column s keeps 40 bytes",
       3 + 2 * 4 + 4 * 8,
       "\"a\", null, null"},
      {"validity: its bits, and a byte a row held",
       {"n", TestArrowType::Int64},
       batch(16, {FieldNode(16, 1)}, {zstd_buffer("\xff\x7f"), raw(int64s(16, 0))}),
       "the validity buffer of column n keeps 18 bytes",
       18,
       "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, null"},
      {"text: nothing of the data of null rows alone",
       {"s", TestArrowType::Utf8},
       batch(2, {FieldNode(2, 2)},
             {raw(std::string(1, '\0')), raw(int32_offsets({0, 3, 7})), zstd_buffer("abcdefg")}),
       "the offset buffer of column s keeps 24 bytes",
       2 + 3 * 8,
       "null, null"},
      {"list: the items of the valid lists, and the few values of a null one between them",
       {"l", TestArrowType::Int64List},
       lists_under_trailing_nulls(zstd_buffer(int64s(7, 1))),
       "the value buffer of column item keeps 32 bytes",
       4 + 5 * 8 + 32,
       "[1, 2], null[3], [4], null"},
      {"list of lists: the items of the valid inner lists of the valid outer ones",
       {"ll", TestArrowType::Int64ListList},
       lists_of_lists(false),
       "the value buffer of column item keeps 24 bytes",
       85,
       "[[1], [2, 3], null], null"},
      {"list of lists: the inner offsets of the valid outer rows, as far as their last valid one",
       {"ll", TestArrowType::Int64ListList},
       lists_of_lists(true),
       "the offset buffer of column item keeps 44 bytes",
       73,
       "[[1], [2, 3], null], null"},
      {"list in a struct: the items of its null rows too, which a path reads",
       {"p", TestArrowType::Int64AndList},
       batch(2, {FieldNode(2, 0), FieldNode(2, 0), FieldNode(2, 1), FieldNode(4, 0)},
             {"", "", raw(int64s(2, 1)), raw("\x01"), raw(int32_offsets({0, 2, 4})), "",
              zstd_buffer(int64s(4, 1))}),
       "the value buffer of column item keeps 32 bytes",
       58,
       "{1, [1, 2]}, {2, null[3, 4]}"},
      {"list of lists: rows kept apart at every level, each found where it was kept",
       {"ll", TestArrowType::Int64ListList},
       lists_of_lists_apart(),
       "the value buffer of column item keeps 48 bytes",
       // validity, offsets and inner offsets with what they hold, the ranges of both levels'
       // items (two each), the items' validity and values
       5 + (16 + 40) + (24 + 40) + 2 * 32 + (2 + 6) + 48,
       "[[1], [2, 3]], null, [[7], [null, 9]], null"},
      {"list in a null struct row: nothing of its items, as the row is None before them",
       {"p", TestArrowType::Int64AndList},
       batch(2, {FieldNode(2, 1), FieldNode(2, 0), FieldNode(2, 0), FieldNode(7, 0)},
             {raw("\x01"), "", raw(int64s(2, 1)), "", raw(int32_offsets({0, 2, 7})), "",
              zstd_buffer(int64s(7, 1))}),
       "the value buffer of column item keeps 16 bytes",
       42,
       "{1, [1, 2]}, {2, []}"},
      {"views: of a data buffer, the bytes its valid views use, a raw one's gathered beside",
       {"v", TestArrowType::Utf8View},
       views_of_two_buffers(0),
       "the bytes gathered for column v take 13 bytes",
       // the places of four views, the inline bytes, the ranges of two, the kept bytes
       4 + 4 * 12 + 5 + 2 * 24 + 20 + 13,
       views},
      {"views: one at the far end of a data buffer keeps its own bytes",
       {"v", TestArrowType::Utf8View},
       batch(2, {FieldNode(2, 1)},
             {raw("\x02"), raw(view(0, 0, 0) + view(13, 0, 4083)),
              zstd_buffer(std::string(4083, 'c') + "thirteen more")},
             {1}),
       "the data buffer of column v keeps 13 bytes",
       2 + 2 * 12 + 24 + 13,
       "null, \"thirteen more\""},
      {"views: each data buffer, the bytes of its own views",
       {"v", TestArrowType::Utf8View},
       views_of_two_buffers(1),
       "the data buffer of column v keeps 13 bytes",
       4 + 4 * 12 + 5 + 2 * 24 + 20 + 13,
       views},
      {"views: a run of views of the same bytes, their range listed once",
       {"v", TestArrowType::Utf8View},
       batch(3, {FieldNode(3, 0)},
             {"", raw(view(13, 0, 0) + view(13, 0, 0) + view(13, 0, 0)),
              zstd_buffer("thirteen more")},
             {1}),
       "the data buffer of column v keeps 13 bytes",
       3 * 12 + 24 + 13,
       "\"thirteen more\", \"thirteen more\", \"thirteen more\""},
      {"views: nothing of a data buffer that no valid view refers to",
       {"v", TestArrowType::Utf8View},
       batch(2, {FieldNode(2, 1)},
             {raw("\x02"), raw(view(20, 0, 0) + view("short")), zstd_buffer(std::string(99, 'c'))},
             {1}),
       "the inline views of column v hold 5 bytes",
       2 + 2 * 12 + 5,
       "null, \"short\""},
  };
}

TEST(ArrowIpcKept, KeepsWhatTheRowsUseAndHoldsWhatIsCounted) {
  for (const KeptCase& kept : kept_cases()) {
    const std::string file = arrow_test_file({kept.field}, {kept.batch});
    const auto table = read(file, kept.kept);
    ASSERT_TRUE(table.ok()) << kept.name << ": " << table.error().text();
    EXPECT_EQ(cells(table->columns[0].array), kept.cells) << kept.name;
    const auto refused = read(file, kept.kept - 1);
    ASSERT_FALSE(refused.ok()) << kept.name;
    EXPECT_THAT(refused.error().text(), ::testing::HasSubstr(kept.last)) << kept.name;
  }
}

TEST(ArrowIpcKept, BuffersStoredRawAreViewedInPlaceWhereTheirRowsKeepOneRange) {
  TestRecordBatch stored =
      batch(3, {FieldNode(3, 0), FieldNode(3, 1)},
            {"", raw(int64s(3, 7)), raw("\x05"), raw(int32_offsets({0, 2, 35, 37})),
             raw("ab" + std::string(33, 'x') + "cd")});
  stored.codec.reset();
  for (std::string& buffer : stored.buffers) buffer = buffer.empty() ? buffer : buffer.substr(8);
  ArrowArray numbers;
  ArrowArray texts;
  {
    const auto table =
        read(arrow_test_file({{"n", TestArrowType::Int64}, {"s", TestArrowType::Utf8}}, {stored}),
             kMaxKeptFileBytes);
    ASSERT_TRUE(table.ok()) << table.error().text();
    numbers = table->columns[0].array;
    texts = table->columns[1].array;
  }
  // A copy holds what it views, though the file read is gone.
  EXPECT_TRUE(numbers.values.is_view());
  EXPECT_EQ(cells(numbers), "7, 8, 9");
  // The valid texts lie apart, so their bytes are gathered.
  EXPECT_FALSE(texts.data.is_view());
  EXPECT_EQ(std::string(texts.data.begin(), texts.data.end()), "abcd");
  EXPECT_EQ(cells(texts), "\"ab\", null, \"cd\"");
}

TEST(ArrowIpcKept, RecordBatchesJoinedCopyWhatTheyViewOfTheAnswerWithinTheBudget) {
  TestRecordBatch stored = batch(3, {FieldNode(3, 0)}, {"", int64s(3, 7)});
  stored.codec.reset();
  const std::string file = arrow_test_file({{"n", TestArrowType::Int64}}, {stored, stored});
  const auto refused = read(file, 47);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(),
            "joining its record batches copies 48 bytes of the answer into column n, more than the "
            "47 bytes left of the limit of 47");
  const auto table = read(file, 48);
  ASSERT_TRUE(table.ok()) << table.error().text();
  EXPECT_FALSE(table->columns[0].array.values.is_view());
  EXPECT_EQ(cells(table->columns[0].array), "7, 8, 9, 7, 8, 9");
}

// Each case: a column whose rows keep only part of a child's buffers, with a fault in the part
// they do not keep; the buffer streams through whole, so the fault refuses the file.
struct UnkeptFault {
  const char* name;
  TestArrowField field;
  TestRecordBatch batch;
  const char* reason;
};

std::vector<UnkeptFault> unkept_faults() {
  return {
      {"list items whose null count the bitmap past the kept items contradicts",
       {"l", TestArrowType::Int64List},
       batch(2, {FieldNode(2, 1), FieldNode(4, 2)},
             {raw("\x01"), raw(int32_offsets({0, 2, 4})), zstd_buffer("\x0e"),
              zstd_buffer(int64s(4, 1))}),
       "record batch 0: column item counts 2 nulls, its validity bitmap 1"},
      {"the items of a null list alone, their null count contradicted",
       {"l", TestArrowType::Int64List},
       batch(
           1, {FieldNode(1, 1), FieldNode(2, 1)},
           {raw(std::string(1, '\0')), raw(int32_offsets({0, 2})), raw("\x03"), raw(int64s(2, 1))}),
       "record batch 0: column item counts 1 nulls, its validity bitmap 0"},
      {"inner offsets that descend under a null outer list",
       {"ll", TestArrowType::Int64ListList},
       batch(2, {FieldNode(2, 1), FieldNode(3, 0), FieldNode(3, 0)},
             {raw("\x01"), raw(int32_offsets({0, 1, 3})), "",
              zstd_buffer(int32_offsets({0, 1, 3, 2})), "", raw(int64s(3, 1))}),
       "record batch 0: offset 3 of column item is 2, outside 3 to 3"},
      {"inner offsets past the items under a null outer list",
       {"ll", TestArrowType::Int64ListList},
       batch(2, {FieldNode(2, 1), FieldNode(3, 0), FieldNode(3, 0)},
             {raw("\x01"), raw(int32_offsets({0, 1, 3})), "",
              zstd_buffer(int32_offsets({0, 1, 2, 9})), "", raw(int64s(3, 1))}),
       "record batch 0: offset 3 of column item is 9, outside 2 to 3"},
      {"negative inner offsets under a null outer list",
       {"ll", TestArrowType::Int64ListList},
       batch(2, {FieldNode(2, 1), FieldNode(3, 0), FieldNode(3, 0)},
             {raw("\x01"), raw(int32_offsets({0, 1, 3})), "",
              raw(int32_offsets({0, 1, 0xffffffff, 3})), "", raw(int64s(3, 1))}),
       "record batch 0: offset 2 of column item is -1, outside 1 to 3"},
      {"a bitmap too short for its rows, the null count unknown",
       {"n", TestArrowType::Int64},
       batch(16, {FieldNode(16, -1)}, {raw("\x01"), raw(int64s(16, 0))}),
       "record batch 0: the validity buffer of column n holds 1 bytes, 2 are needed"},
  };
}

TEST(ArrowIpcKept, WhatRowsDoNotKeepIsCheckedAsItStreamsThrough) {
  for (const UnkeptFault& fault : unkept_faults()) {
    const auto table = read(arrow_test_file({fault.field}, {fault.batch}), kMaxKeptFileBytes);
    ASSERT_FALSE(table.ok()) << fault.name << ": " << cells(table->columns[0].array);
    EXPECT_EQ(table.error().text(), fault.reason) << fault.name;
  }
}

// Lists of pairs: [[0, 1]], null over [[2, 3]], [[4, 5]]. The valid rows keep pairs 0 and 2
// and their items 0, 1, 4 and 5; `items` are the nodes and buffers of the pairs' items.
TestRecordBatch pairs_apart(std::vector<FieldNode> item_nodes,
                            std::vector<std::string> item_buffers) {
  std::vector<FieldNode> nodes = {FieldNode(3, 1), FieldNode(3, 0)};
  nodes.insert(nodes.end(), item_nodes.begin(), item_nodes.end());
  std::vector<std::string> buffers = {raw("\x05"), raw(int32_offsets({0, 1, 2, 3})), ""};
  buffers.insert(buffers.end(), item_buffers.begin(), item_buffers.end());
  return batch(3, std::move(nodes), std::move(buffers));
}

// Pairs of edge keys, whose destination is null in item 4.
TestRecordBatch edge_key_pairs_apart() {
  return pairs_apart(
      {FieldNode(6, 0), FieldNode(6, 0), FieldNode(6, 1), FieldNode(6, 0)},
      {"", "", raw(int64s(6, 0)), raw("\x2f"), zstd_buffer(int64s(6, 10)), "", raw(int64s(6, 20))});
}

// Each case: a column of two record batches alike whose lists leave some items out; where the
// file numbers the kept items of the column's lists and their own items, the batches joined.
struct NumberingCase {
  const char* name;
  TestArrowField field;
  TestRecordBatch batch;
  std::vector<std::size_t> items;
  std::vector<std::size_t> items_of_items;
};

std::vector<NumberingCase> numbering_cases() {
  // Each batch keeps inner lists 0, 1, 4, 5 of its 7, and items 0 to 2 and 6 to 8 of its 11.
  const std::vector<std::size_t> inner_lists = {0, 1, 4, 5, 7, 8, 11, 12};
  // Each batch keeps pairs 0 and 2 of its 3, and items 0, 1, 4 and 5 of its 6.
  const std::vector<std::size_t> pairs = {0, 2, 3, 5};
  const std::vector<std::size_t> pair_items = {0, 1, 4, 5, 6, 7, 10, 11};
  return {
      {"lists of lists",
       {"ll", TestArrowType::Int64ListList},
       lists_of_lists_apart(),
       inner_lists,
       {0, 1, 2, 6, 7, 8, 11, 12, 13, 17, 18, 19}},
      {"lists of fixed-size lists",
       {"lp", TestArrowType::Int64PairList},
       pairs_apart({FieldNode(6, 0)}, {"", zstd_buffer(int64s(6, 0))}),
       pairs,
       pair_items},
      {"lists of fixed-size lists of edge keys",
       {"lk", TestArrowType::EdgeKeyPairList},
       edge_key_pairs_apart(),
       pairs,
       pair_items},
  };
}

TextResult<ArrowTable> read_twice(const TestArrowField& field, const TestRecordBatch& batch) {
  return read(arrow_test_file({field}, {batch, batch}), kMaxKeptFileBytes);
}

std::vector<std::size_t> node_rows(const ArrowArray& array) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < array.length; ++i) rows.push_back(array.node_row(i));
  return rows;
}

TEST(ArrowIpcKept, ItemsKeptApartAreNumberedAsTheFileNumbersThem) {
  for (const NumberingCase& numbering : numbering_cases()) {
    const auto table = read_twice(numbering.field, numbering.batch);
    ASSERT_TRUE(table.ok()) << numbering.name << ": " << table.error().text();
    const ArrowArray& items = table->columns[0].array.children[0];
    EXPECT_EQ(node_rows(items), numbering.items) << numbering.name;
    EXPECT_EQ(node_rows(items.children[0]), numbering.items_of_items) << numbering.name;
  }
  // Row 2 of each batch holds the key with the null destination, item 4 of its batch's node.
  const auto table = read_twice({"lk", TestArrowType::EdgeKeyPairList}, edge_key_pairs_apart());
  ASSERT_TRUE(table.ok()) << table.error().text();
  for (const auto& [row, text] : {std::pair<std::size_t, const char*>{2, "4"}, {5, "10"}}) {
    const auto keys = list_to_value(table->columns[0].array, row, ValueType(K::EdgeKey));
    ASSERT_FALSE(keys.ok()) << row;
    EXPECT_EQ(
        error_code_to_string(keys.error()),
        std::string("VALUE_TRANSFORM_ERROR: field dst_vertex_key of row ") + text + " is null.");
  }
}

// Each case: a column of two rows whose row 1 is null by a struct or fixed-size list around a
// text, which holds there `n` bytes of invalid UTF-8: as few as are kept anyway, or more. The
// file reads either way, as the row is None before the text is looked at.
struct NullAroundCase {
  const char* name;
  TestArrowField field;
  TestRecordBatch (*batch)(std::uint32_t n);
  const char* first_row;
};

std::string invalid_after(std::string_view valid, std::uint32_t n) {
  return std::string(valid) + std::string(n, '\xff');
}

const std::vector<NullAroundCase> kNullAroundCases = {
    {"a null struct over a text field",
     {"t", TestArrowType::Utf8Struct},
     [](std::uint32_t n) {
       return batch(
           2, {FieldNode(2, 1), FieldNode(2, 0)},
           {raw("\x01"), "", raw(int32_offsets({0, 1, 1 + n})), raw(invalid_after("a", n))});
     },
     "{\"a\"}"},
    {"a null struct over a fixed-size list of texts",
     {"t", TestArrowType::Utf8PairStruct},
     [](std::uint32_t n) {
       return batch(2, {FieldNode(2, 1), FieldNode(2, 0), FieldNode(4, 0)},
                    {raw("\x01"), "", "", raw(int32_offsets({0, 1, 2, 2 + n, 2 + 2 * n})),
                     zstd_buffer(invalid_after("ab", 2 * n))});
     },
     "{[\"a\", \"b\"]}"},
    {"a null fixed-size list of texts in a struct",
     {"t", TestArrowType::Utf8PairStruct},
     [](std::uint32_t n) {
       return batch(2, {FieldNode(2, 0), FieldNode(2, 1), FieldNode(4, 0)},
                    {"", raw("\x01"), "", raw(int32_offsets({0, 1, 2, 2 + n, 2 + 2 * n})),
                     raw(invalid_after("ab", 2 * n))});
     },
     "{[\"a\", \"b\"]}"},
    {"a null edge key over a text field",
     {"k", TestArrowType::EdgeKeyAndText},
     [](std::uint32_t n) {
       return batch(
           2, {FieldNode(2, 1), FieldNode(2, 0), FieldNode(2, 0), FieldNode(2, 0), FieldNode(2, 0)},
           {raw("\x01"), "", raw(int64s(2, 1)), "", raw(int64s(2, 3)), "", raw(int64s(2, 5)), "",
            raw(int32_offsets({0, 1, 1 + n})), zstd_buffer(invalid_after("a", n))});
     },
     "{1, 3, 5, \"a\"}"},
};

TEST(ArrowIpcKept, ANullRowIsNoneBeforeTheTextsInsideItAreLookedAt) {
  for (const NullAroundCase& around : kNullAroundCases) {
    for (const std::uint32_t n : {3U, 33U}) {
      const auto table =
          read(arrow_test_file({around.field}, {around.batch(n)}), kMaxKeptFileBytes);
      EXPECT_TRUE(table.ok()) << around.name << ", " << n << " bytes: " << table.error().text();
      if (!table.ok()) continue;
      EXPECT_EQ(cell(table->columns[0].array, 0), around.first_row) << around.name << ", " << n;
    }
  }
}

TEST(ArrowIpcKept, ANullEdgeKeyPrintsAsNullWhateverItsTextFieldHolds) {
  for (const std::uint32_t n : {3U, 33U}) {
    const auto table = read(
        arrow_test_file({{"k", TestArrowType::EdgeKeyAndText}}, {kNullAroundCases.back().batch(n)}),
        kMaxKeptFileBytes);
    ASSERT_TRUE(table.ok()) << n << " bytes: " << table.error().text();
    const auto keys = series_to_values(table->columns[0].array, ValueType(K::EdgeKey));
    ASSERT_TRUE(keys.ok()) << n << " bytes: " << error_code_to_string(keys.error());
    ASSERT_EQ(keys->size(), 2U);
    EXPECT_THAT(value_cell_text((*keys)[0], SchemaLabels()),
                ::testing::StartsWith("src: [_oid: 1, label: None], dest: [_oid: 3"));
    EXPECT_EQ(value_cell_text((*keys)[1], SchemaLabels()), "null") << n << " bytes";
  }
}

// Each case: a text column of "ab" and a null row over 64 KiB, its data in one frame whose
// checksum at its end is damaged or cut off; the reader's text, as when it kept whole buffers.
struct DamagedTail {
  const char* name;
  std::int8_t codec;
  std::size_t cut;  // bytes cut off the end of the frame; 0: its last byte flipped
  const char* reason;
};

const std::vector<DamagedTail> kDamagedTails = {
    {"zstd, its checksum flipped", kZstd, 0,
     "record batch 0: buffer 2: zstd: Restored data doesn't match checksum"},
    {"zstd, its checksum cut off", kZstd, 4,
     "record batch 0: buffer 2: the data decompresses to more than the announced 65538 bytes"},
    {"LZ4 frame, its checksum flipped", kLz4, 0,
     "record batch 0: buffer 2: LZ4 frame: ERROR_contentChecksum_invalid"},
    {"LZ4 frame, its checksum cut off", kLz4, 4,
     "record batch 0: buffer 2: the data decompresses to more than the announced 65538 bytes"},
};

std::string text_over_a_tail(std::int8_t codec, std::size_t cut, bool damaged) {
  const std::string plain = "ab" + std::string(64 * 1024, 'x');
  std::string data = codec == kZstd ? zstd_buffer(plain, /*checksum=*/true) : lz4_buffer(plain);
  if (damaged && cut == 0) data.back() = static_cast<char>(data.back() ^ 0x01);
  if (damaged) data.resize(data.size() - cut);
  TestRecordBatch text = batch(
      2, {FieldNode(2, 1)},
      {raw("\x01"), raw(int32_offsets({0, 2, static_cast<std::uint32_t>(plain.size())})), data});
  text.codec = codec;
  return arrow_test_file({{"s", TestArrowType::Utf8}}, {text});
}

TEST(ArrowIpcKept, ADamagedFrameFailsTheFileThoughItsTailIsNotReached) {
  for (const DamagedTail& tail : kDamagedTails) {
    // What the reader keeps and holds: a byte a row of validity, offsets widened, "ab".
    const auto whole = read(text_over_a_tail(tail.codec, tail.cut, false), 2 + 3 * 8 + 2);
    ASSERT_TRUE(whole.ok()) << tail.name << ": " << whole.error().text();
    EXPECT_EQ(cells(whole->columns[0].array), "\"ab\", null") << tail.name;
    const auto damaged = read(text_over_a_tail(tail.codec, tail.cut, true), kMaxKeptFileBytes);
    ASSERT_FALSE(damaged.ok()) << tail.name;
    EXPECT_EQ(damaged.error().text(), tail.reason) << tail.name;
  }
}

}  // namespace
}  // namespace velmoran
