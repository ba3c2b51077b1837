#include "common/data_type/arrow_types/cell_weigh.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/big_integer/big_integer_text.h"
#include "common/data_type/arrow_types/column_conversion.h"
#include "common/data_type/arrow_types/pl_dataset.h"
#include "common/data_type/value_cell.h"
#include "common/text/row_text_bound.h"
#include "support/arrow_fixture_test_util.h"
#include "support/pl_dataset_values_test_util.h"

namespace velmoran {
namespace {

using Id = ArrowTypeId;
using K = ValueTypeKind;
using velmoran::testing::arrow_fixture;
using velmoran::testing::scalar_fixture_hints;

ArrowType type_of(Id id, std::vector<ArrowField> children = {}) {
  ArrowType type;
  type.id = id;
  type.children = std::move(children);
  return type;
}

ArrowArray array_of(Id id, std::size_t length) {
  ArrowArray array;
  array.type = type_of(id);
  array.length = length;
  return array;
}

// Rows of 0 or 1 bytes of validity each; none where all are valid.
void set_validity(ArrowArray& array, const std::vector<std::uint8_t>& valid) {
  array.valid = BlockVector<std::uint8_t>(std::span<const std::uint8_t>(valid));
}

ArrowArray texts(const std::vector<std::optional<std::string>>& rows) {
  ArrowArray array = array_of(Id::Utf8, rows.size());
  std::vector<std::uint64_t> offsets{0};
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> valid;
  for (const std::optional<std::string>& row : rows) {
    // A null row keeps a few bytes of its own, as the reader lets small spans stay.
    const std::string bytes = row.value_or("kept");
    data.insert(data.end(), bytes.begin(), bytes.end());
    offsets.push_back(data.size());
    valid.push_back(row ? 1 : 0);
  }
  array.offsets = BlockVector<std::uint64_t>(std::span<const std::uint64_t>(offsets));
  array.data = BlockVector<std::uint8_t>(std::span<const std::uint8_t>(data));
  set_validity(array, valid);
  return array;
}

ArrowArray int64s(std::size_t count) {
  ArrowArray array = array_of(Id::Int64, count);
  array.values = BlockVector<std::uint8_t>(
      std::span<const std::uint8_t>(std::vector<std::uint8_t>(count * 8, 0)));
  return array;
}

ArrowArray lists(ArrowArray items, const std::vector<std::uint64_t>& offsets) {
  ArrowArray list = array_of(Id::List, offsets.size() - 1);
  list.type = type_of(Id::List, {ArrowField{"item", *items.type}});
  list.offsets = BlockVector<std::uint64_t>(std::span<const std::uint64_t>(offsets));
  list.children.push_back(std::move(items));
  return list;
}

struct Weighed {
  const char* name;
  ArrowArray column;
  ValueType hint;
  std::uint64_t least;
  bool may_fail;
};

std::vector<Weighed> weighed_cells() {
  ArrowArray with_null_list = lists(lists(array_of(Id::Null, 5), {0, 2, 4, 5}), {0, 3});
  set_validity(with_null_list.children[0], {1, 0, 1});
  return {
      {"three nulls: [null, null, null]", lists(array_of(Id::Null, 3), {0, 3}), ValueType(), 18,
       false},
      {"no items: []", lists(array_of(Id::Null, 0), {0, 0}), ValueType(), 2, false},
      {"three zeros: [0, 0, 0], its numbers not weighed", lists(int64s(3), {0, 3}), ValueType(), 6,
       true},
      {"numbers that cannot fail", lists(int64s(3), {0, 3}), ValueType(K::Int64), 6, false},
      {"texts without nulls: their bytes", lists(texts({"ab", "c"}), {0, 2}), ValueType(K::String),
       2 + 2 + 3, false},
      {"a null text is null, not its kept bytes", lists(texts({"ab", std::nullopt}), {0, 2}),
       ValueType(K::Text), 2 + 2 + 2 + 4, false},
      {"texts read as JSON: their frame alone", lists(texts({"[1, 2]"}), {0, 1}),
       ValueType(K::PathWithProperty), 2, true},
      {"nested: [[null, null], [null]]", lists(lists(array_of(Id::Null, 3), {0, 2, 3}), {0, 2}),
       ValueType(), 2 + 2 + (2 + 2 + 8) + (2 + 4), false},
      {"a null inner list, whatever items it keeps", std::move(with_null_list), ValueType(),
       2 + 2 * 2 + (2 + 2 + 8) + 4 + (2 + 4), false},
      {"a typed array: [0, 0], made whole", lists(int64s(2), {0, 2}), ValueType(K::ArrayInt64), 4,
       true},
      {"a hint its items do not take fails", lists(int64s(2), {0, 2}), ValueType(K::Boolean), 0,
       true},
      {"a JSON text under a typed hint is not weighed", texts({"[1, 2]"}), ValueType(K::Vector), 0,
       true},
  };
}

TEST(CellWeigh, ListsWeighTheirBracketsSeparatorsAndItemsAtTheLeast) {
  for (const Weighed& cell : weighed_cells()) {
    const LeastCellText least = least_cell_text(cell.column, 0, cell.hint);
    EXPECT_EQ(least.bytes, cell.least) << cell.name;
    EXPECT_EQ(least.may_fail, cell.may_fail) << cell.name;
    Result<SeriesValues> series = SeriesValues::of(cell.column, cell.hint);
    ASSERT_TRUE(series.ok()) << cell.name;
    Result<Value> value = series->at(0);
    if (!value.ok()) continue;
    EXPECT_LE(cell.least, value_cell_text(*value, SchemaLabels()).size()) << cell.name;
  }
}

TEST(CellWeigh, ListsOfFixedWidthItemsWeighByTheirOffsetsAlone) {
  // 2^40 Null items in one list: no item is looked at, nor could be.
  const std::uint64_t items = std::uint64_t{1} << 40;
  const ArrowArray list = lists(array_of(Id::Null, 0), {0, items});
  EXPECT_EQ(least_cell_text(list, 0, ValueType()).bytes, 6 * items);
  EXPECT_FALSE(least_cell_text(list, 0, ValueType()).may_fail);
  const ArrowArray nested = lists(lists(array_of(Id::Null, 0), {0, items}), {0, 1});
  EXPECT_EQ(least_cell_text(nested, 0, ValueType()).bytes, 2 + 6 * items);
}

TEST(CellWeigh, SaturatesRatherThanWrapping) {
  const std::uint64_t most = ~std::uint64_t{0};
  const ArrowArray list = lists(array_of(Id::Null, 0), {0, most / 2});
  EXPECT_EQ(least_cell_text(list, 0, ValueType()).bytes, most);
}

// One BigDecimal struct of `bytes` unscaled, scale 0.
ArrowArray decimal(const std::string& bytes) {
  ArrowArray unscaled = array_of(Id::Binary, 1);
  unscaled.offsets = BlockVector<std::uint64_t>(std::span<const std::uint64_t>(
      std::vector<std::uint64_t>{0, static_cast<std::uint64_t>(bytes.size())}));
  unscaled.data = BlockVector<std::uint8_t>(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ArrowArray structure = array_of(Id::Struct, 1);
  structure.type = type_of(Id::Struct, {ArrowField{"unscaled", *unscaled.type},
                                        ArrowField{"scale", type_of(Id::Int64)}});
  structure.children.push_back(std::move(unscaled));
  structure.children.push_back(int64s(1));
  return structure;
}

// A decimal weighs the digits of its bit length and cannot fail while those fit a row; one bit
// more and the conversion refuses it, which the weigh says rather than let the row be refused.
// The most zero bytes after 0x01 that a row holds the digits of, from both sides.
TEST(CellWeigh, ADecimalMayFailFromTheDigitsNoRowHolds) {
  // 8 bits a byte, 1 / log10(2) = 3.3219... bits a digit: from a little below.
  std::size_t zeros = kRowTextBound / 1000 * 415;
  while (least_integer_digits(1 + 8 * (zeros + 1)) <= kRowTextBound) ++zeros;
  ASSERT_LE(least_integer_digits(1 + 8 * zeros), kRowTextBound);
  for (const std::size_t count : {zeros, zeros + 1}) {
    // Made in place: GCC 12 warns (-Wrestrict) of the copy that "\x01" + a long temporary
    // inlines, where none overlaps.
    std::string bytes(count + 1, '\0');
    bytes[0] = '\x01';
    const ArrowArray column = decimal(bytes);
    const LeastCellText least = least_cell_text(column, 0, ValueType(K::BigDecimal));
    EXPECT_EQ(least.bytes, least_integer_digits(1 + 8 * count)) << count;
    EXPECT_EQ(least.may_fail, count > zeros) << count;
    Result<SeriesValues> series = SeriesValues::of(column, ValueType(K::BigDecimal));
    ASSERT_TRUE(series.ok());
    EXPECT_EQ(series->at(0).ok(), count <= zeros) << count << ": the conversion refuses it";
  }
  const LeastCellText small = least_cell_text(decimal("\x30\x39"), 0, ValueType(K::BigDecimal));
  EXPECT_EQ(small.bytes, 4u) << "12345, of 14 bits: at least the 4 digits of 2^13";
  EXPECT_FALSE(small.may_fail);
}

// The weigh is a lower bound of the text of every cell the fixtures hold that converts, under
// every hint, and a cell it finds cannot fail converts: the fixtures hold every
// kind the reader reads, nulls at every level, empty lists, JSON texts of each Value form and
// records with members that name no field.
TEST(CellWeigh, NoFixtureCellPrintsLessThanItsWeighOrFailsWhereItCannot) {
  std::size_t weighed = 0;
  for (const std::string& name : testing::arrow_fixture_names()) {
    Result<PlDataset> dataset = read_pl_dataset(arrow_fixture(name), scalar_fixture_hints());
    if (!dataset.ok()) continue;
    const PlDataset compared = testing::compared_rows(std::move(dataset).value());
    for (const ArrowColumn& column : compared.frame.columns) {
      for (const ValueType& hint : testing::every_hint()) {
        Result<SeriesValues> series = SeriesValues::of(column.array, hint);
        if (!series.ok()) continue;
        for (std::size_t row = 0; row < column.array.length; ++row) {
          if (column.array.is_null(row)) continue;
          const LeastCellText least = least_cell_text(column.array, row, hint);
          Result<Value> value = series->at(row);
          const std::string where = name + " " + std::string(column.name) + " row " +
                                    std::to_string(row) + " under " +
                                    std::string(value_type_kind_name(hint.kind()));
          EXPECT_TRUE(value.ok() || least.may_fail) << where;
          if (!value.ok()) continue;
          EXPECT_LE(least.bytes, value_cell_text(*value, SchemaLabels()).size()) << where;
          ++weighed;
        }
      }
    }
  }
  EXPECT_GT(weighed, 1000u);
}

}  // namespace
}  // namespace velmoran
