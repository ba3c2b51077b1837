// One result batch of 1,000 rows in each encoding, decoded from its answer bytes and printed
// as a table into memory: the client's work per batch without a server or a terminal.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

#include "common/client_lib/query.h"
#include "common/client_lib/whole_file.h"
#include "common/proto/messages_decode.h"
#include "fake_server/batch_generator.h"

namespace velmoran {
namespace {

constexpr std::uint32_t kRows = 1000;

std::string arrow_rows_file() {
  Result<std::string, int> bytes =
      read_whole_file(VELMORAN_SOURCE_DIR "/tests/fixtures/arrow/bench_rows.arrow");
  return bytes.ok() ? std::move(bytes).value() : std::string();
}

// A later batch of the statement, so that the MessagePack one carries no schema row.
void BM_DecodeAndPrintBatch(benchmark::State& state, fake::BatchEncoding encoding) {
  fake::BatchSource source{encoding, kRows, {}, {}};
  if (encoding == fake::BatchEncoding::Arrow) source.arrow_file = arrow_rows_file();
  const std::string answer = fake::generated_batch(source, 1, 1, 77);
  std::string printed;
  BatchContext context;
  context.first_batch = false;
  context.out = OutputSink(printed);
  std::uint64_t rows = 0;
  for (auto _ : state) {
    printed.clear();
    DecodeResult<ClientAnswer> response = decode_client_answer(answer);
    if (!response.ok()) {
      state.SkipWithError("the answer does not decode");
      return;
    }
    Result<std::uint64_t> shown = show_batch(std::move(response).value(), context);
    if (!shown.ok()) {
      state.SkipWithError("the batch cannot be shown");
      return;
    }
    rows += *shown;
    benchmark::DoNotOptimize(printed.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(rows));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(answer.size()));
  state.counters["printed_bytes"] = static_cast<double>(printed.size());
}
BENCHMARK_CAPTURE(BM_DecodeAndPrintBatch, protobuf, fake::BatchEncoding::Protobuf);
BENCHMARK_CAPTURE(BM_DecodeAndPrintBatch, msgpack, fake::BatchEncoding::MessagePack);
BENCHMARK_CAPTURE(BM_DecodeAndPrintBatch, arrow, fake::BatchEncoding::Arrow);

}  // namespace
}  // namespace velmoran

BENCHMARK_MAIN();
