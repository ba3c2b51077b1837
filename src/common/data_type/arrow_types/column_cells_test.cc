#include "common/data_type/arrow_types/column_cells.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"
#include "support/pl_dataset_values_test_util.h"

namespace velmoran {
namespace {

using velmoran::testing::arrow_fixture;
using velmoran::testing::both_pl_dataset_routes;
using velmoran::testing::compared_rows;
using velmoran::testing::flip_byte;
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

std::vector<ValueType> every_hint_kind() {
  std::vector<ValueType> hints;
  for (std::size_t kind = 0; kind < kValueTypeKindCount; ++kind) {
    hints.emplace_back(static_cast<ValueTypeKind>(kind));
  }
  hints.push_back(ValueType::vector(ValueType(K::Int64)));
  return hints;
}

TEST(ColumnCells, EveryFixturePrintsAsItsValuesDoUnderEveryHint) {
  const std::vector<ValueType> hints = every_hint_kind();
  std::size_t printed = 0;
  const std::filesystem::path folder = std::filesystem::path(VELMORAN_FIXTURES_DIR) / "arrow";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".arrow") continue;
    const std::string name = entry.path().filename().string();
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

}  // namespace
}  // namespace velmoran
