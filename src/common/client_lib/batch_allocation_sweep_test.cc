// Every allocation of a batch may fail: each fixture answer of the three encodings is shown
// with its allocations failing, for every k up to the count the batch makes (a dense sample
// where it makes many), in each way a count refuses: every allocation from the k-th on, as
// when memory runs out; the k-th alone, which finds failures whose handling allocates again;
// and the k-th alone even where the budget refuses nothing (a table's second fill), as when
// the allocator itself fails. Each time the batch must end with the batch's memory error and
// print nothing (or the start of a table cut short in its second fill), nothing may crash or
// leak (LeakSanitizer looks at the end), the output stream stays usable, and the same answer
// shown next prints in full.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "common/client_lib/batch_memory.h"
#include "common/client_lib/query.h"
#include "common/proto/messages_decode.h"
#include "fake_server/batch_generator.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "support/allocation_sweep_test_util.h"
#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"
#include "support/person_data_set_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::arrow_fixture;
using ::velmoran::testing::failure_points;
using ::velmoran::testing::failures_so_far;
using ::velmoran::testing::hex_bytes;
using ::velmoran::testing::scalar_fixture_hints;
using ::velmoran::testing::sweep_mode_name;
using ::velmoran::testing::SweepMode;

struct SweptAnswer {
  std::string name;
  ClientAnswer answer;
  // Shown as a later batch of its statement (a MessagePack one then has no schema row).
  bool later_batch = false;
  // Gathered into rows instead of printed.
  bool collect = false;
};

ClientAnswer decoded(const std::string& response) {
  DecodeResult<ClientAnswer> answer = decode_client_answer(response);
  if (!answer.ok()) throw std::runtime_error("fixture answer does not decode");
  return std::move(answer).value();
}

ClientAnswer protobuf_text(const std::string& text) {
  return decoded(fake::text_reply(fake::kQueryMethod, text).messages.at(0));
}

ClientAnswer msgpack_answer(std::string data) {
  ClientAnswer answer;
  answer.data = std::move(data);
  return answer;
}

ClientAnswer arrow_answer(std::string_view file, std::string meta, std::string info = "") {
  ClientAnswer answer;
  answer.data = arrow_fixture(file);
  answer.meta = std::move(meta);
  answer.client_info = std::move(info);
  return answer;
}

// A MessagePack list of hints by their names.
std::string hints(const std::vector<std::string>& names) {
  std::string list(1, static_cast<char>(0xdc));
  list += static_cast<char>(names.size() >> 8);
  list += static_cast<char>(names.size() & 0xff);
  for (const std::string& name : names) {
    list += static_cast<char>(0xa0 | name.size());
    list += name;
  }
  return list;
}

// ClientInfo {schemas: [vertex schema 0 "person", edge schema 0 "knows"]}.
std::string person_knows() {
  return hex_bytes(R"(91 92
      96 00 a6 "Vertex" a6 "person" 90 90 00
      96 00 a4 "Edge" a5 "knows" 90 90 00)");
}

std::vector<SweptAnswer> answers() {
  using fake::BatchEncoding;
  std::vector<SweptAnswer> all = {
      {"protobuf people",
       protobuf_text(R"(state: 3 stmt_id: 1 result { header: "p.name" header: "p.age"
           row { value { value_str: "Alice" } value { value_i64: 31 } }
           row { value { value_str: "Bob" } value { } } })")},
      {"protobuf numbers",
       protobuf_text(R"(state: 3 stmt_id: 3 result { header: "avg" header: "count"
           row { value { value_double: 33.75 } value { value_u64: 4 } } })")},
      {"protobuf generated",
       decoded(fake::generated_batch({BatchEncoding::Protobuf, 20, "", {}}, 0, 3, 1))},
      {"msgpack person with its schema row", msgpack_answer(testing::person_data_set())},
      {"msgpack person as a later batch", msgpack_answer(testing::person_vertex_only()), true},
      {"msgpack generated",
       decoded(fake::generated_batch({BatchEncoding::MessagePack, 20, "", {}}, 0, 3, 1))},
      {"arrow scalars", arrow_answer("scalars_plain.arrow", scalar_fixture_hints())},
      {"arrow scalars lz4", arrow_answer("scalars_lz4.arrow", scalar_fixture_hints())},
      {"arrow scalars zstd", arrow_answer("scalars_zstd.arrow", scalar_fixture_hints())},
      {"arrow graph keys with labels",
       arrow_answer("graph_keys.arrow", hints({"vertexkey", "edgekey"}), person_knows())},
      {"arrow structs",
       arrow_answer("structs.arrow", hex_bytes(R"(96 a7 "edgekey" a6 "vertex" a4 "edge"
           a4 "path" b0 "pathwithproperty" 81 aa "bigdecimal" 92 26 02)"),
                    person_knows())},
      {"arrow lists",
       arrow_answer(
           "lists.arrow",
           hints({"int64",        "timestamp", "float",  "int32", "byte",  "uint32", "uint64",
                  "boolean",      "double",    "string", "blob",  "empty", "empty",  "int64",
                  "arrayedgekey", "empty",     "empty",  "int64", "int64", "int64",  "empty"}))},
      {"arrow documents",
       arrow_answer("documents.arrow",
                    hints({"vector", "vertex", "edge", "path", "pathwithproperty", "arrayedgekey",
                           "empty", "json", "json", "geometry", "uuid"}))},
      {"arrow documents without hints", arrow_answer("documents.arrow", "")},
      {"arrow short texts of long cells",
       arrow_answer(
           "short_texts_of_long_cells.arrow",
           hints({"vertex", "edge", "edge", "path", "empty", "vertex", "schema", "vertex"}))},
      {"arrow two batches", arrow_answer("two_batches.arrow", "")},
      {"arrow no rows", arrow_answer("no_rows.arrow", "")},
      {"arrow null rows", arrow_answer("null_rows.arrow", "")},
      {"arrow unconverted", arrow_answer("unconverted.arrow", "")},
      {"arrow float16", arrow_answer("float16.arrow", "")},
      {"arrow duplicate names", arrow_answer("duplicate_names.arrow", "")},
      {"arrow bench rows", arrow_answer("bench_rows.arrow", "")},
  };
  // Gathering takes another road through the same cells.
  for (std::size_t i : {0u, 3u, 6u, 10u, 11u}) {
    SweptAnswer gathered = all[i];
    gathered.name += ", gathered";
    gathered.collect = true;
    all.push_back(std::move(gathered));
  }
  return all;
}

struct Shown {
  Result<std::uint64_t> rows;
  std::string out;
  QueryRows gathered;
  bool output_failed = false;
  std::uint64_t allocations = 0;
  std::int64_t peak = 0;
};

// The output is caught in a string with room for `out_room` bytes made before the budget: the
// standard output stream that it stands for takes no memory of the batch's.
Shown show(const SweptAnswer& swept, BatchBudgetLimits limits = {}, std::size_t out_room = 0) {
  Shown shown{0, {}, {}, false, 0, 0};
  shown.out.reserve(out_room);
  BatchContext context;
  context.out = OutputSink(shown.out);
  context.collect = swept.collect;
  context.first_batch = !swept.later_batch;
  {
    const BatchBudget counted({.bytes = std::numeric_limits<std::size_t>::max()});
    shown.rows = within_batch_memory([&] { return show_batch(swept.answer, context); }, limits);
    shown.allocations = counted.allocations();
    shown.peak = counted.peak();
  }
  shown.gathered = std::move(context.rows);
  shown.output_failed = context.out.failure().has_value();
  return shown;
}

std::string outcome(const Result<std::uint64_t>& rows) {
  return rows.ok() ? std::to_string(*rows) + " rows" : error_code_debug(rows.error());
}

// The counts of one sweep, for its closing line.
struct SweepCounts {
  std::uint64_t answers = 0;
  std::uint64_t failed = 0;
  std::uint64_t printed = 0;
  std::uint64_t partly_printed = 0;
};

// Each answer with the k-th allocation failing by `mode`. Where the point falls in what is
// not refused (a table's second fill, which repeats the first as it writes its rows), the
// batch prints in full instead; where the count refuses there too, a table cut short in its
// second fill has printed the start of its rows.
SweepCounts sweep_answers(const SweepMode& mode) {
  SweepCounts counts;
  for (const SweptAnswer& swept : answers()) {
    SCOPED_TRACE(swept.name);
    const Shown whole = show(swept);
    EXPECT_FALSE(!whole.rows.ok() && whole.rows.error() == batch_memory_error());
    for (const std::uint64_t k : failure_points(whole.allocations)) {
      SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(whole.allocations));
      const int failures_before = failures_so_far();
      const Shown failed = show(swept, mode.limits(k), whole.out.size());
      EXPECT_FALSE(failed.output_failed);
      if (failed.rows.ok()) {
        EXPECT_EQ(failed.out, whole.out);
        EXPECT_EQ(failed.gathered, whole.gathered);
        ++counts.printed;
      } else {
        EXPECT_EQ(failed.rows.error(), batch_memory_error());
        const bool cut_short = !failed.out.empty() && mode.count_refuses_unrefused &&
                               whole.out.starts_with(failed.out);
        EXPECT_TRUE(failed.out.empty() || cut_short) << "printed " << failed.out;
        ++(cut_short ? counts.partly_printed : counts.failed);
      }
      // One failure point tells of an answer what the next would tell again.
      if (failures_so_far() != failures_before) break;
    }
    const Shown next = show(swept);
    EXPECT_EQ(outcome(next.rows), outcome(whole.rows));
    EXPECT_EQ(next.out, whole.out);
    EXPECT_EQ(next.gathered, whole.gathered);
    ++counts.answers;
  }
  return counts;
}

void report(const SweepMode& mode, const SweepCounts& counts) {
  std::cout << "allocation-failure sweep of the batch, " << sweep_mode_name(mode) << ": "
            << counts.answers << " answers, "
            << counts.failed + counts.printed + counts.partly_printed << " failure points ("
            << counts.printed << " printed in full, " << counts.partly_printed
            << " cut short in a table's second fill)\n";
}

TEST(BatchAllocationSweep, EveryAllocationFromTheKthOnFailingEndsTheBatchAlone) {
  const SweepMode mode{.count_refusal = CountRefusal::FromLimitOn};
  report(mode, sweep_answers(mode));
}

// A failure whose handling allocates again meets allocations that are granted once more.
TEST(BatchAllocationSweep, TheKthAllocationAloneFailingEndsTheBatchAlone) {
  const SweepMode mode{.count_refusal = CountRefusal::AtLimitOnly};
  report(mode, sweep_answers(mode));
}

TEST(BatchAllocationSweep, TheKthAllocationFailingEvenInASecondFillEndsTheBatchAlone) {
  const SweepMode mode{.count_refusal = CountRefusal::AtLimitOnly, .count_refuses_unrefused = true};
  report(mode, sweep_answers(mode));
}

// The compressed answers under budgets of every size from none to past their peak, in steps
// that land inside the decompressors' own memory (their contexts and windows, which the reader
// charges) as well as between the batch's allocations: each size that refuses ends the batch
// with its memory error and prints nothing; each from the peak on prints in full.
TEST(BatchBudgetSizeSweep, EveryBudgetBelowThePeakEndsTheBatchAloneAndThePeakPrintsInFull) {
  constexpr std::size_t kStep = 512;
  std::uint64_t sizes = 0;
  std::uint64_t refused = 0;
  std::uint64_t answers_run = 0;
  for (const SweptAnswer& swept : answers()) {
    if (!swept.name.ends_with("lz4") && !swept.name.ends_with("zstd")) continue;
    SCOPED_TRACE(swept.name);
    const Shown whole = show(swept);
    ASSERT_TRUE(whole.rows.ok());
    const auto peak = static_cast<std::size_t>(whole.peak);
    for (std::size_t bytes = 0; bytes < peak + 4 * kStep; bytes += kStep) {
      SCOPED_TRACE(std::to_string(bytes) + " bytes of a peak of " + std::to_string(peak));
      const int failures_before = failures_so_far();
      const Shown limited = show(swept, {.bytes = bytes}, whole.out.size());
      ++sizes;
      if (limited.rows.ok()) {
        EXPECT_EQ(limited.out, whole.out);
      } else {
        ++refused;
        EXPECT_LT(bytes, peak);
        EXPECT_EQ(limited.rows.error(), batch_memory_error());
        EXPECT_EQ(limited.out, "");
      }
      if (failures_so_far() != failures_before) break;
    }
    EXPECT_EQ(show(swept, {.bytes = peak}, whole.out.size()).out, whole.out);
    ++answers_run;
  }
  std::cout << "budget-size sweep of the batch: " << answers_run << " compressed answers, " << sizes
            << " sizes in steps of " << kStep << " bytes (" << refused << " of them refused)\n";
}

}  // namespace
}  // namespace velmoran
