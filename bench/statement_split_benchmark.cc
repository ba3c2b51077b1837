// The start-up work of a run given many statements: the option parser and the split.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/client_lib/startup_args.h"
#include "main/statement_list.h"

namespace velmoran {
namespace {

// Builds count statements, each with leading spaces, a " ;" and a line end; the ids run from 0 to
// count minus one, so the text grows slightly faster than count as ids gain digits.
std::string many_statements(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "  match (n:person {id: " + std::to_string(i) + "}) return n ;\n";
  return text;
}

// Only split_statements is timed; the bytes rate makes the 10 and 10000 statement cases comparable
// per byte.
void BM_SplitStatements(benchmark::State& state) {
  const std::string text = many_statements(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(split_statements(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SplitStatements)->Arg(10)->Arg(10000);

void BM_ParseClientArgs(benchmark::State& state) {
  // The -q value carries 1000 statements, so the parse is timed with one long option value beside
  // the short ones.
  const std::string text = many_statements(1000);
  const std::vector<std::string_view> command_line = {
      "velmoran-client",   "-u",         "root", "-p", "pw", "-e", "127.0.0.1:9000",
      "--batch-size=1000", "--graph-id", "7",    "-q", text};
  for (auto _ : state) benchmark::DoNotOptimize(parse_client_args(command_line));
}
BENCHMARK(BM_ParseClientArgs);

}  // namespace
}  // namespace velmoran

BENCHMARK_MAIN();
