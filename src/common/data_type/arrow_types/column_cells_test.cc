#include "common/data_type/arrow_types/column_cells.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/data_type/arrow_types/element_conversion.h"
#include "common/data_type/value_cell.h"
#include "support/arrow_array_test_util.h"
#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"
#include "support/pl_dataset_values_test_util.h"

namespace velmoran {
namespace {

using velmoran::testing::arrow_fixture;
using velmoran::testing::both_pl_dataset_routes;
using velmoran::testing::compared_rows;
using velmoran::testing::flip_byte;
using velmoran::testing::hex_bytes;
using velmoran::testing::hint_every_column;
using velmoran::testing::PlDatasetRoutes;
using velmoran::testing::scalar_fixture_hints;
using velmoran::testing::truncated;
using K = ValueTypeKind;

// Both routes on `dataset` under the hints it was read with, then with no hints, then with
// every column under each of `hints`; `what` names the input in a failure. Gives how many
// tables the routes printed. Only the first depends on the hints read, so that a file read
// with and without hints is read once.
std::size_t expect_routes_agree(PlDataset dataset, std::span<const ValueType> hints,
                                const std::string& what) {
  std::size_t printed = 0;
  const auto compare = [&](const std::string& under) {
    const PlDatasetRoutes routes = both_pl_dataset_routes(dataset, SchemaLabels());
    EXPECT_EQ(routes.direct, routes.by_values) << what << " under " << under;
    if (!routes.direct.starts_with("error: ")) ++printed;
  };
  compare("its own hints");
  dataset.column_types.clear();
  compare("no hints");
  for (const ValueType& hint : hints) {
    hint_every_column(dataset, hint);
    compare(std::string(value_type_kind_name(hint.kind())));
  }
  return printed;
}

bool same_frame(const ArrowTable& a, const ArrowTable& b) {
  if (a.columns.size() != b.columns.size()) return false;
  for (std::size_t i = 0; i < a.columns.size(); ++i) {
    if (a.columns[i].name != b.columns[i].name || a.columns[i].array != b.columns[i].array) {
      return false;
    }
  }
  return true;
}

TEST(ColumnCells, EveryFixturePrintsAsItsValuesDoUnderEveryHint) {
  const std::vector<ValueType> hints = testing::every_hint();
  std::size_t printed = 0;
  for (const std::string& name : testing::arrow_fixture_names()) {
    Result<PlDataset> dataset = read_pl_dataset(arrow_fixture(name), scalar_fixture_hints());
    if (!dataset.ok()) continue;  // a file the reader refuses lays nothing out
    printed += expect_routes_agree(compared_rows(std::move(dataset).value()), hints, name);
  }
  EXPECT_GT(printed, 0u);
}

// Flipped bytes reach the values, validity, offsets and lengths the reader lets through. A
// mutant read as the good file was (a flip in what the reader does not look at: the schema
// message before the batches, padding) prints what the good file prints, compared once.
TEST(ColumnCells, MutatedFilesPrintAsTheirValuesDoOrFailAlike) {
  const std::string good = arrow_fixture("scalars_plain.arrow");
  const ValueType hints[] = {K::Timestamp, K::DateTime,  K::Date, K::Time,
                             K::Text,      K::VertexKey, K::Int64};
  Result<PlDataset> good_read = read_pl_dataset(good, scalar_fixture_hints());
  ASSERT_TRUE(good_read.ok());
  const ArrowTable good_frame = good_read->frame;
  expect_routes_agree(std::move(good_read).value(), hints, "the good file");
  const auto check = [&](const std::string& mutant, const std::string& what) {
    Result<PlDataset> dataset = read_pl_dataset(mutant, scalar_fixture_hints());
    if (dataset.ok() && !same_frame(dataset->frame, good_frame)) {
      expect_routes_agree(std::move(dataset).value(), hints, what);
    }
  };
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const std::uint8_t mask : {std::uint8_t{0xff}, std::uint8_t{0x01}, std::uint8_t{0x80}}) {
      check(flip_byte(good, at, mask), "byte " + std::to_string(at) + " ^ " + std::to_string(mask));
    }
    check(truncated(good, at), "the first " + std::to_string(at) + " bytes");
  }
}

// Cells of well-known binary, each with the text or failure of its value. Null rows keep a
// few bytes, as the reader lets small spans stay.
struct WkbCell {
  const char* name;
  std::optional<std::string> bytes;
};

std::vector<WkbCell> wkb_cells() {
  const std::string point = "01 01000000 000000000000f03f 0000000000000040";
  return {
      {"a point", hex_bytes(point)},
      {"a point, big-endian", hex_bytes("00 00000001 3ff0000000000000 4000000000000000")},
      {"a null cell", std::nullopt},
      {"a line string", hex_bytes("01 02000000 02000000" + std::string(64, '0'))},
      {"a polygon of no rings", hex_bytes("01 03000000 00000000")},
      {"a polygon of three empty rings", hex_bytes("01 03000000 03000000 00000000 00000000 "
                                                   "00000000")},
      {"a multi-point of a big-endian member",
       hex_bytes("01 04000000 01000000 00 00000001" + std::string(32, '0'))},
      {"a multi-line string", hex_bytes("01 05000000 01000000 01 02000000 00000000")},
      {"a multi-polygon", hex_bytes("01 06000000 02000000 01 03000000 00000000 "
                                    "01 03000000 01000000 00000000")},
      {"nested collections",
       hex_bytes("01 07000000 02000000 01 07000000 01000000 " + point + "01 07000000 00000000")},
      {"no bytes", ""},
      {"a count the bytes cannot back", hex_bytes("01 07000000 ffffffff")},
      {"a member of the wrong type", hex_bytes("01 04000000 01000000 01 02000000 00000000")},
      {"a byte after the geometry", hex_bytes(point + "00")},
      {"a truncated point", hex_bytes("01 01000000 000000000000f03f")},
  };
}

ArrowArray binary_column(ArrowTypeId id, std::span<const WkbCell> cells) {
  ArrowArray array;
  ArrowType type;
  type.id = id;
  array.type = type;
  array.length = cells.size();
  std::vector<std::uint64_t> offsets{0};
  std::vector<std::uint32_t> lengths;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> valid;
  for (const WkbCell& cell : cells) {
    const std::string bytes = cell.bytes.value_or("kept");
    if (id == ArrowTypeId::BinaryView) {
      offsets.back() = data.size();
      lengths.push_back(static_cast<std::uint32_t>(bytes.size()));
    }
    data.insert(data.end(), bytes.begin(), bytes.end());
    offsets.push_back(data.size());
    valid.push_back(cell.bytes ? 1 : 0);
  }
  if (id == ArrowTypeId::BinaryView) offsets.pop_back();
  array.offsets = BlockVector<std::uint64_t>(std::span<const std::uint64_t>(offsets));
  array.lengths = BlockVector<std::uint32_t>(std::span<const std::uint32_t>(lengths));
  array.data = velmoran::testing::arrow_bytes(data);
  array.valid = BlockVector<std::uint8_t>(std::span<const std::uint8_t>(valid));
  return array;
}

// The value's text or failure, as the route of values gives it.
std::string value_outcome(const WkbCell& cell) {
  if (!cell.bytes) return value_cell_text(Value(), SchemaLabels());
  const Result<Value> value = binary_to_value(*cell.bytes, ValueType(K::Geometry));
  if (!value.ok()) return "error: " + error_code_to_string(value.error());
  return value_cell_text(*value, SchemaLabels());
}

// A geometry is written straight from its well-known binary, its text and failure those of its
// value; it may fail exactly where it does, and is refused early only where it cannot.
TEST(ColumnCells, AGeometryPrintsAndFailsAsItsValueDoes) {
  const std::vector<WkbCell> cells = wkb_cells();
  for (const ArrowTypeId id :
       {ArrowTypeId::Binary, ArrowTypeId::LargeBinary, ArrowTypeId::BinaryView}) {
    const ArrowArray column = binary_column(id, cells);
    const Result<ColumnCells> column_cells = ColumnCells::of(column, ValueType(K::Geometry));
    ASSERT_TRUE(column_cells.ok());
    for (std::size_t row = 0; row < cells.size(); ++row) {
      std::string out = "head:";
      const Result<void> written = column_cells->append(out, row, SchemaLabels());
      const std::string outcome =
          written.ok() ? out.substr(5) : "error: " + error_code_to_string(written.error());
      EXPECT_EQ(outcome, value_outcome(cells[row])) << cells[row].name;
      if (!written.ok()) {
        EXPECT_EQ(out, "head:") << cells[row].name;
      }
      EXPECT_EQ(column_cells->may_fail(row), !written.ok()) << cells[row].name;
      EXPECT_EQ(column_cells->refused_early(row, 0), written.ok()) << cells[row].name;
    }
  }
}

}  // namespace
}  // namespace velmoran
