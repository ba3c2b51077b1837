// Feeds arbitrary bytes to our Arrow IPC file reader, then converts every column it reads under
// the type its Arrow type implies and under each hint that steers a conversion, and lays the
// table out under the implied types and with every column under each hint: the direct cell
// route must print what the value route prints, or fail as it fails. A frame of more cells
// than that can afford (a few bytes of nulls or zeros stand for millions) is first written
// as a batch is, within the table's budget (its rows up to a few MiB of least text), and then
// compared on its first rows. A frame
// with a cell that must print more than the routes can afford to compare is written as a batch
// is under each hint, where the weigh refuses it, and not compared. What the weigh cannot refuse
// is bounded as a batch is, by a memory budget, here a smaller one so that a replay stays
// quick: an input that passes it ends there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "common/data_type/arrow_types/cell_weigh.h"
#include "common/data_type/arrow_types/column_conversion.h"
#include "common/data_type/arrow_types/pl_dataset.h"
#include "common/memory/allocation_failure.h"
#include "common/memory/batch_budget.h"
#include "support/arrow_array_test_util.h"
#include "support/pl_dataset_values_test_util.h"

namespace velmoran {
namespace {

using K = ValueTypeKind;

constexpr K kHints[] = {
    K::Empty,       K::Vector,
    K::Timestamp,   K::VertexKey,
    K::Json,        K::Blob,
    K::Uuid,        K::Geometry,
    K::Text,        K::EdgeKey,
    K::Vertex,      K::Edge,
    K::Path,        K::PathWithProperty,
    K::BigDecimal,  K::ArrayF32,
    K::ArrayInt32,  K::ArrayInt64,
    K::ArrayString, K::ArrayEdgeKey,
    K::Double,      K::Byte,
    K::Boolean,     K::DateTime,
    K::Date,        K::Time,
    K::String,      K::Uint64,
    K::Int64,       K::Schema,
};

// What a frame written as a batch is may print at the least: past it, only its rows up to the
// one that passes it are written, so that a replay costs about what they print, not the frame.
constexpr std::uint64_t kWrittenText = std::uint64_t{16} << 20;

// What a cell costs to write at the least: its least text, or the bytes of a text or a blob,
// which every hint reads whole.
std::uint64_t least_write(const ArrowArray& column, std::size_t row, const ValueType& hint) {
  const ArrowTypeId id = column.type->id;
  const std::uint64_t bytes =
      is_arrow_string(id) || is_arrow_binary(id) ? column.bytes_at(row).size() : 0;
  return std::max(bytes, least_cell_text(column, row, hint).bytes);
}

std::size_t rows_to_write(const PlDataset& dataset) {
  const std::pmr::vector<ArrowColumn>& columns = dataset.frame.columns;
  std::uint64_t weighed = 0;
  for (std::size_t row = 0; row < pl_dataset_height(dataset); ++row) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].array.is_null(row)) continue;
      weighed += least_write(columns[i].array, row, pl_dataset_column_hint(dataset, i));
    }
    if (weighed > kWrittenText) return row + 1;
  }
  return pl_dataset_height(dataset);
}

// Keeps only the rows to write, which the comparisons then take from.
void write_bounded(PlDataset& dataset) {
  const std::size_t rows = rows_to_write(dataset);
  if (rows < pl_dataset_height(dataset)) {
    for (ArrowColumn& column : dataset.frame.columns) {
      column.array = testing::slice_arrow_array(column.array, 0, rows);
    }
  }
  TextTable table;
  std::string buffer;
  static_cast<void>(table.write_filled(
      kTableHeldBudget, kRowTextBound, buffer, [](std::string_view) {},
      [&] { return fill_pl_dataset_table(dataset, /*show_header=*/true, SchemaLabels(), table); }));
}

// What the value route may build for one cell: more than this, it is only written as a batch is.
constexpr std::uint64_t kComparedCellText = std::uint64_t{16} << 20;

bool holds_a_cell_too_long_to_compare(const PlDataset& dataset) {
  for (const ArrowColumn& column : dataset.frame.columns) {
    for (std::size_t row = 0; row < column.array.length; ++row) {
      if (column.array.is_null(row)) continue;
      for (const K hint : kHints) {
        if (least_cell_text(column.array, row, ValueType(hint)).bytes > kComparedCellText) {
          return true;
        }
      }
    }
  }
  return false;
}

void expect_routes_agree(const PlDataset& dataset) {
  const testing::PlDatasetRoutes routes = testing::both_pl_dataset_routes(dataset, SchemaLabels());
  if (routes.direct != routes.by_values) std::abort();
}

// The batch's budget of the fuzzed frames.
constexpr std::size_t kFuzzedBatchBytes = std::size_t{256} << 20;

void convert_and_compare(PlDataset& dataset) {
  if (pl_dataset_height(dataset) * dataset.frame.columns.size() > testing::kComparedCells) {
    write_bounded(dataset);
    testing::keep_compared_rows(dataset);
  }
  if (holds_a_cell_too_long_to_compare(dataset)) {
    for (const K hint : kHints) {
      testing::hint_every_column(dataset, ValueType(hint));
      write_bounded(dataset);
    }
    return;
  }
  for (const ArrowColumn& column : dataset.frame.columns) {
    for (const K hint : kHints) (void)series_to_values(column.array, ValueType(hint));
  }
  expect_routes_agree(dataset);
  for (const K hint : kHints) {
    testing::hint_every_column(dataset, ValueType(hint));
    expect_routes_agree(dataset);
  }
}

}  // namespace
}  // namespace velmoran

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmoran;
  Result<PlDataset> dataset =
      read_pl_dataset(std::string(reinterpret_cast<const char*>(data), size), std::string());
  if (!dataset.ok()) return 0;
  on_allocation_failure(
      [&] {
        const BatchBudget budget({.bytes = kFuzzedBatchBytes});
        convert_and_compare(*dataset);
      },
      [] {});
  return 0;
}
