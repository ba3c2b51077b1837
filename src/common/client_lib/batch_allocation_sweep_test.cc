// Every allocation of a batch may fail: each fixture answer of the three encodings is shown
// with its allocations failing from the k-th on, for every k up to the count the batch makes
// (a dense sample where it makes many). Each time the batch must end with the batch's memory
// error and print nothing, nothing may crash or leak (LeakSanitizer looks at the end), the
// output stream stays usable, and the same answer shown next prints in full.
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
#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"
#include "support/person_data_set_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::arrow_fixture;
using ::velmoran::testing::hex_bytes;
using ::velmoran::testing::scalar_fixture_hints;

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
};

Shown show(const SweptAnswer& swept, BatchBudgetLimits limits = {}) {
  Shown shown{0, {}, {}, false, 0};
  BatchContext context;
  context.out = OutputSink(shown.out);
  context.collect = swept.collect;
  context.first_batch = !swept.later_batch;
  {
    const BatchBudget counted({.bytes = std::numeric_limits<std::size_t>::max()});
    shown.rows = within_batch_memory([&] { return show_batch(swept.answer, context); }, limits);
    shown.allocations = counted.allocations();
  }
  shown.gathered = std::move(context.rows);
  shown.output_failed = context.out.failure().has_value();
  return shown;
}

// Every k below `count` where it is small; else the first and last thousand and a thousand
// spread evenly between.
std::vector<std::uint64_t> failure_points(std::uint64_t count) {
  constexpr std::uint64_t kEvery = 3000;
  std::vector<std::uint64_t> points;
  if (count <= kEvery) {
    for (std::uint64_t k = 0; k < count; ++k) points.push_back(k);
    return points;
  }
  for (std::uint64_t k = 0; k < 1000; ++k) points.push_back(k);
  const std::uint64_t step = (count - 2000) / 1000 + 1;
  for (std::uint64_t k = 1000; k < count - 1000; k += step) points.push_back(k);
  for (std::uint64_t k = count - 1000; k < count; ++k) points.push_back(k);
  return points;
}

std::string outcome(const Result<std::uint64_t>& rows) {
  return rows.ok() ? std::to_string(*rows) + " rows" : error_code_debug(rows.error());
}

// Where a failure point falls in what cannot be refused (a table's second fill, which repeats
// the first as it writes its rows), the batch prints in full instead.
TEST(BatchAllocationSweep, EveryFailedAllocationEndsTheBatchAloneAndTheNextPrintsInFull) {
  std::uint64_t answers_run = 0;
  std::uint64_t points_failed = 0;
  std::uint64_t points_printed = 0;
  for (const SweptAnswer& swept : answers()) {
    SCOPED_TRACE(swept.name);
    const Shown whole = show(swept);
    ASSERT_FALSE(!whole.rows.ok() && whole.rows.error() == batch_memory_error());
    for (const std::uint64_t k : failure_points(whole.allocations)) {
      const Shown failed = show(swept, {.allocations = k});
      ASSERT_FALSE(failed.output_failed);
      if (failed.rows.ok()) {
        ASSERT_EQ(failed.out, whole.out) << "allocation " << k << " of " << whole.allocations;
        ++points_printed;
        continue;
      }
      ASSERT_EQ(failed.rows.error(), batch_memory_error()) << "allocation " << k;
      ASSERT_EQ(failed.out, "") << "allocation " << k << " of " << whole.allocations;
      ++points_failed;
    }
    const Shown next = show(swept);
    EXPECT_EQ(outcome(next.rows), outcome(whole.rows));
    EXPECT_EQ(next.out, whole.out);
    EXPECT_EQ(next.gathered, whole.gathered);
    ++answers_run;
  }
  std::cout << "allocation-failure sweep: " << answers_run << " answers, "
            << points_failed + points_printed << " failure points (" << points_printed
            << " of them in a table's second fill, which printed in full)\n";
}

}  // namespace
}  // namespace velmoran
