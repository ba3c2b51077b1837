// The regression inputs whose cost once grew faster than their size (fuzz/regressions/), each
// decoded and shown as the client does: time per input, and the peak of heap memory in use
// while it is handled and the size of the rendered table, beside the input's own size. The heap is
// counted by the client's own batch budget, which every allocation passes through.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "common/client_lib/whole_file.h"
#include "common/data_type/msgpack/msgpack_data_set.h"
#include "common/data_type/msgpack/msgpack_data_set_table.h"
#include "common/data_type/schema_labels.h"
#include "common/memory/batch_budget.h"

namespace velmoran {
namespace {

std::string regression_input(const char* name) {
  Result<std::string, int> bytes =
      read_whole_file(std::string(VELMORAN_SOURCE_DIR "/fuzz/regressions/data_set_fuzzer/") + name);
  return bytes.ok() ? std::move(bytes).value() : std::string();
}

// Decodes the data set and, when it decodes, renders its rows but the last as a table.
std::size_t show(const std::string& bytes) {
  Result<DataSet> data_set = decode_data_set(bytes);
  if (!data_set.ok() || data_set->rows.empty()) return 0;
  data_set->rows.pop_back();
  return data_set_to_table(*data_set, true, SchemaLabels()).render().size();
}

void BM_CostlyInput(benchmark::State& state, const char* name) {
  const std::string bytes = regression_input(name);
  if (bytes.empty()) {
    state.SkipWithError("the regression input is missing");
    return;
  }
  std::size_t peak_above_input = 0;
  std::size_t rendered = 0;
  for (auto _ : state) {
    const BatchBudget counted({.bytes = static_cast<std::size_t>(-1)});
    rendered = show(bytes);
    benchmark::DoNotOptimize(rendered);
    peak_above_input = std::max(peak_above_input, static_cast<std::size_t>(counted.peak()));
  }
  state.counters["input_bytes"] = static_cast<double>(bytes.size());
  state.counters["rendered_bytes"] = static_cast<double>(rendered);
  state.counters["peak_heap_bytes"] = static_cast<double>(peak_above_input);
}
BENCHMARK_CAPTURE(BM_CostlyInput, nested_vector_lists, "nested_vector_lists")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CostlyInput, million_decimal_digits, "million_decimal_digits")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CostlyInput, nested_catalog_defaults, "nested_catalog_defaults")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmoran

BENCHMARK_MAIN();
