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

// Both routes on `dataset` under the hints it has, then with every column under each of
// `hints`; `what` names the input in a failure. Gives how many tables the routes printed.
std::size_t expect_routes_agree(PlDataset dataset, std::span<const ValueType> hints,
                                const std::string& what) {
  std::size_t printed = 0;
  const auto compare = [&](const std::string& under) {
    const PlDatasetRoutes routes = both_pl_dataset_routes(dataset, SchemaLabels());
    EXPECT_EQ(routes.direct, routes.by_values) << what << " under " << under;
    if (!routes.direct.starts_with("error: ")) ++printed;
  };
  compare("its own hints");
  for (const ValueType& hint : hints) {
    hint_every_column(dataset, hint);
    compare(std::string(value_type_kind_name(hint.kind())));
  }
  return printed;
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
    for (const std::string& meta : {std::string(), scalar_fixture_hints()}) {
      Result<PlDataset> dataset = read_pl_dataset(arrow_fixture(name), meta);
      if (!dataset.ok()) continue;  // a file the reader refuses lays nothing out
      printed += expect_routes_agree(compared_rows(std::move(dataset).value()), hints, name);
    }
  }
  EXPECT_GT(printed, 0u);
}

// Flipped bytes reach the values, validity, offsets and lengths the reader lets through.
TEST(ColumnCells, MutatedFilesPrintAsTheirValuesDoOrFailAlike) {
  const std::string good = arrow_fixture("scalars_plain.arrow");
  const ValueType hints[] = {K::Timestamp, K::DateTime,  K::Date, K::Time,
                             K::Text,      K::VertexKey, K::Int64};
  const auto check = [&](const std::string& mutant, const std::string& what) {
    for (const std::string& meta : {std::string(), scalar_fixture_hints()}) {
      Result<PlDataset> dataset = read_pl_dataset(mutant, meta);
      if (dataset.ok()) expect_routes_agree(std::move(dataset).value(), hints, what);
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
