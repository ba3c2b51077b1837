// The table of one result batch, 1,000 rows of the four usual columns: filling it cell by cell
// and writing it in pieces, without any decoding.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/text_table.h"

namespace velmoran {
namespace {

constexpr int kRows = 1000;

// Clears first, so one table can be refilled on every iteration; then a title of four cells and
// kRows rows of four, each cell appended to cell_text() and closed by end_cell().
void fill_rows(TextTable& table) {
  table.clear();
  table.start_title();
  for (const std::string_view name : {"id", "name", "score", "ts"}) {
    table.cell_text() += name;
    table.end_cell();
  }
  for (int i = 1; i <= kRows; ++i) {
    table.start_row();
    // Ids start at 1000001, so each has seven digits and every row's cells have the same widths.
    const std::string id = std::to_string(1000000 + i);
    for (const std::string_view text :
         {std::string_view(id), std::string_view("name_1000123"), std::string_view("1500184.5"),
          std::string_view("2020-01-12 13:49:43.000")}) {
      table.cell_text() += text;
      table.end_cell();
    }
  }
}

void BM_FillTable(benchmark::State& state) {
  TextTable table;
  for (auto _ : state) {
    fill_rows(table);
    // Keeps the table's writes from being treated as unused, since nothing reads the table inside
    // the loop.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_WriteTable(benchmark::State& state) {
  TextTable table;
  // Filled once outside the loop, so only the writing is timed.
  fill_rows(table);
  std::string buffer;
  std::size_t written = 0;
  for (auto _ : state) {
    // The callback only adds up piece sizes, and written keeps growing across iterations, which is
    // why the byte count below is not multiplied by iterations.
    table.write_in_pieces(buffer, [&](std::string_view piece) { written += piece.size(); });
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(static_cast<std::int64_t>(written));
}

}  // namespace

BENCHMARK(BM_FillTable);
BENCHMARK(BM_WriteTable);

}  // namespace velmoran

BENCHMARK_MAIN();
