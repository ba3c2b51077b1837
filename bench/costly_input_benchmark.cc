// The regression inputs whose cost once grew faster than their size (fuzz/regressions/), each
// decoded and shown as the client does: time per input, and the peak of heap memory in use
// while it is handled and the size of the rendered table, beside the input's own size. The program
// counts its heap through replaced global allocation functions.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "common/client_lib/whole_file.h"
#include "common/data_type/msgpack/msgpack_data_set.h"
#include "common/data_type/msgpack/msgpack_data_set_table.h"
#include "common/data_type/schema_labels.h"

namespace {

std::atomic<std::size_t> heap_in_use{0};
std::atomic<std::size_t> heap_peak{0};

void* counted_allocation(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  const std::size_t in_use = heap_in_use += malloc_usable_size(block);
  std::size_t peak = heap_peak.load();
  while (in_use > peak && !heap_peak.compare_exchange_weak(peak, in_use)) {
  }
  return block;
}

void counted_release(void* block) {
  if (block == nullptr) return;
  heap_in_use -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* block) noexcept { counted_release(block); }
void operator delete[](void* block) noexcept { counted_release(block); }
void operator delete(void* block, std::size_t) noexcept { counted_release(block); }
void operator delete[](void* block, std::size_t) noexcept { counted_release(block); }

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
    const std::size_t before = heap_in_use.load();
    heap_peak = before;
    rendered = show(bytes);
    benchmark::DoNotOptimize(rendered);
    peak_above_input = std::max(peak_above_input, heap_peak.load() - before);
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
