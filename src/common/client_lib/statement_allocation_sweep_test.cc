// Every allocation of a statement may fail, from the answer received on: the request, the
// batches of each encoding, the lines between them, the rows gathered. A statement over the
// fake server is run with the k-th allocation of the whole client_query failing, in each way a
// count refuses, for a dense sample of k. Each time the statement must end with the batch's
// memory error, or, where the count refused nothing, as it ends unrefused (a broken Arrow file,
// a row past its bound); what it printed is what the unrefused run printed up to a batch's
// end (or, where the count refuses a table's second fill, up to a piece of it); nothing may
// crash or leak (LeakSanitizer looks at the end), and the next statement on the same
// connection prints in full.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/client_lib/batch_memory.h"
#include "common/client_lib/query.h"
#include "fake_server/batch_generator.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "support/allocation_sweep_test_util.h"
#include "support/arrow_file_builder_test_util.h"
#include "support/arrow_fixture_test_util.h"
#include "support/elapsed_times_test_util.h"
#include "support/fake_connection_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::masked_times;

using fake::BatchEncoding;
using fake::BatchSource;
using fake::generated_batch;
using ::velmoran::testing::arrow_fixture;
using ::velmoran::testing::arrow_test_file;
using ::velmoran::testing::failure_points;
using ::velmoran::testing::failures_so_far;
using ::velmoran::testing::int32_offsets;
using ::velmoran::testing::raw;
using ::velmoran::testing::sweep_mode_name;
using ::velmoran::testing::SweepMode;
using ::velmoran::testing::TestArrowType;
using ::velmoran::testing::TestRecordBatch;
using ::velmoran::testing::view;
using ::velmoran::testing::zstd_buffer;

struct SweptStatement {
  std::string name;
  std::vector<fake::Answer> answers;  // one per batch
  // How it ends unrefused, in part.
  std::string ends_as;
  bool collect = false;
  // The failure points looked at, at most: fewer where a run is long (a row past its bound
  // writes some 256 MiB each time).
  std::uint64_t most_points = 240;
};

constexpr std::uint64_t kStmtId = 7;

fake::Answer batch(const BatchSource& source, std::uint32_t number, std::int32_t state) {
  return fake::reply(generated_batch(source, number, state, kStmtId));
}

BatchSource arrow_source(std::string file) {
  return {BatchEncoding::Arrow, 0, std::move(file), testing::scalar_fixture_hints()};
}

// One row of a List<Utf8View> of 300 views of one text of 1 MiB, stored compressed: a cell of
// 300 MiB from a few kilobytes, past what a row may hold.
std::string row_past_its_bound() {
  constexpr std::size_t kViews = 300;
  constexpr std::uint32_t kText = 1 << 20;
  std::string views;
  for (std::size_t i = 0; i < kViews; ++i) views += view(kText, 0, 0);
  TestRecordBatch batch;
  batch.length = 1;
  batch.codec = 1;  // zstd
  batch.nodes = {arrow_ipc::FieldNode(1, 0), arrow_ipc::FieldNode(kViews, 0)};
  batch.buffers = {"", raw(int32_offsets({0, kViews})), "", raw(views),
                   zstd_buffer(std::string(kText, 'v'))};
  batch.variadic_counts = {1};
  return arrow_test_file({{"l", TestArrowType::Utf8ViewList}}, {batch});
}

// Three rows of a cell of 3 MiB each: more than a table holds at once, so laid out twice.
fake::Answer rows_of_3_mib() {
  const std::string row =
      R"(row { value { value_str: ")" + std::string(std::size_t{3} << 20, 'c') + R"(" } })";
  return fake::text_reply(fake::kQueryMethod,
                          R"(state: 3 result { header: "c" )" + row + row + row + "}");
}

std::string broken_arrow_file() {
  std::string file = arrow_fixture("scalars_plain.arrow");
  file.resize(file.size() / 2);
  return file + "ARROW1";
}

std::vector<SweptStatement> statements() {
  const BatchSource protobuf{BatchEncoding::Protobuf, 20, "", {}};
  const BatchSource msgpack{BatchEncoding::MessagePack, 20, "", {}};
  const std::vector<fake::Answer> three_encodings = {
      batch(protobuf, 0, 1), batch(msgpack, 1, 2),
      batch(arrow_source(arrow_fixture("scalars_zstd.arrow")), 2, 3)};
  return {
      {"three encodings", three_encodings, "done"},
      // An Arrow batch gathers the statement's rows anew.
      {"three encodings, gathered", three_encodings, "done, 3 rows gathered", true},
      {"a row past its bound",
       {batch(protobuf, 0, 1), batch({BatchEncoding::Arrow, 0, row_past_its_bound(), ""}, 1, 3)},
       "row 1 of the batch prints more than 268435456 bytes",
       false,
       24},
      {"three rows of 3 MiB", {rows_of_3_mib()}, "done"},
      {"a broken Arrow file",
       {batch(msgpack, 0, 1), batch(arrow_source(broken_arrow_file()), 1, 3)},
       "the footer length 0 does not fit"},
  };
}

struct Ran {
  Result<QueryRows> rows;
  std::string out;
  std::uint64_t asked = 0;    // allocations asked for, refused ones included
  std::uint64_t refused = 0;  // by the count
};

// The output is caught in a string with room for `out_room` bytes made before the count
// starts: the standard output stream that it stands for takes no memory of the batch's.
Ran run(FakeConnection& connected, bool collect, BatchBudgetLimits limits,
        std::size_t out_room = 0) {
  Ran ran{QueryRows{}, {}, 0, 0};
  ran.out.reserve(out_room);
  QueryOptions options;
  options.graph_id = 1;
  options.session_id = 5;
  options.batch_size = 20;
  options.collect = collect;
  options.out = OutputSink(ran.out);
  {
    const BatchBudget counted(limits);
    ran.rows = client_query(connected.client, "MATCH (n) RETURN n", options);
    ran.asked = counted.allocations() + counted.refused();
    ran.refused = counted.refused();
  }
  ran.out = masked_times(ran.out);
  return ran;
}

std::string outcome(const Result<QueryRows>& rows) {
  if (!rows.ok()) return error_code_debug(rows.error());
  if (rows->rows.empty()) return "done";
  return "done, " + std::to_string(rows->rows.size()) + " rows gathered";
}

// What a statement cut short may have printed: the unrefused run's output up to the end of a
// batch's table or of the line after it; with `any_piece`, up to any point of it.
bool printed_a_start_of(const std::string& cut, const std::string& whole, bool any_piece) {
  if (!whole.starts_with(cut)) return false;
  const std::string_view rest = std::string_view(whole).substr(cut.size());
  return any_piece || cut.empty() || rest.empty() || cut.ends_with("ms\n") ||
         rest.starts_with("batch@") || rest.starts_with("total rows");
}

// The statement, then the one-row statement after it, once for each point, on one
// connection: the answers a cut-short statement left unasked are taken before the next.
struct Connection {
  FakeConnection connected;
  std::size_t answers_taken = 0;
};

Connection connect_for(const SweptStatement& statement, std::size_t runs) {
  fake::Scenario scenario;
  for (std::size_t run_number = 0; run_number < runs; ++run_number) {
    for (const fake::Answer& answer : statement.answers) scenario.add(fake::kQueryMethod, answer);
    scenario.add(fake::kQueryMethod, fake::one_row_reply());
  }
  return {connect_to_fake(std::move(scenario)), 0};
}

// Takes the answers of the statement that it did not ask for, up to the next statement's.
void take_unasked_answers(Connection& connection, const SweptStatement& statement) {
  const std::size_t asked = connection.connected.server->requests().size();
  connection.answers_taken += statement.answers.size();
  for (std::size_t taken = asked; taken < connection.answers_taken; ++taken) {
    ASSERT_TRUE(connection.connected.client.query(ClientRequest{}).ok());
  }
}

void run_next_statement(Connection& connection, const std::string& expected) {
  const Ran next = run(connection.connected, false, {}, expected.size());
  ++connection.answers_taken;
  ASSERT_TRUE(next.rows.ok()) << outcome(next.rows);
  EXPECT_EQ(next.out, expected);
}

struct SweepCounts {
  std::uint64_t statements = 0;
  std::uint64_t points = 0;
  std::uint64_t memory_errors = 0;
  std::uint64_t unrefused = 0;  // ended as the unrefused run did
  std::uint64_t partly_printed = 0;
};

void sweep_statement(const SweptStatement& statement, const SweepMode& mode, SweepCounts& counts) {
  Connection clean = connect_for(statement, 1);
  const Ran whole = run(clean.connected, statement.collect, {});
  ASSERT_THAT(outcome(whole.rows), ::testing::HasSubstr(statement.ends_as));
  take_unasked_answers(clean, statement);
  const Ran next_whole = run(clean.connected, false, {});
  ASSERT_TRUE(next_whole.rows.ok());

  const std::vector<std::uint64_t> points = failure_points(whole.asked, statement.most_points);
  Connection connection = connect_for(statement, points.size());
  for (const std::uint64_t k : points) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(whole.asked));
    const int failures_before = failures_so_far();
    const Ran cut = run(connection.connected, statement.collect, mode.limits(k), whole.out.size());
    ++counts.points;
    if (cut.refused == 0) {
      // The point fell where nothing is refused, or past the last allocation.
      EXPECT_EQ(outcome(cut.rows), outcome(whole.rows));
      EXPECT_EQ(cut.out, whole.out);
      ++counts.unrefused;
    } else {
      ASSERT_FALSE(cut.rows.ok()) << "refused " << cut.refused << " and went on";
      EXPECT_EQ(cut.rows.error(), batch_memory_error());
      EXPECT_TRUE(printed_a_start_of(cut.out, whole.out, mode.count_refuses_unrefused)) << cut.out;
      const bool at_a_batch_end = printed_a_start_of(cut.out, whole.out, false);
      ++(at_a_batch_end ? counts.memory_errors : counts.partly_printed);
    }
    take_unasked_answers(connection, statement);
    run_next_statement(connection, next_whole.out);
    if (failures_so_far() != failures_before) return;
  }
  ++counts.statements;
}

void sweep_statements(const SweepMode& mode) {
  SweepCounts counts;
  for (const SweptStatement& statement : statements()) {
    SCOPED_TRACE(statement.name);
    sweep_statement(statement, mode, counts);
  }
  std::cout << "allocation-failure sweep of the statement, " << sweep_mode_name(mode) << ": "
            << counts.statements << " statements, " << counts.points << " failure points ("
            << counts.memory_errors << " memory errors, " << counts.unrefused
            << " ended unrefused, " << counts.partly_printed
            << " memory errors in a table's second fill)\n";
}

TEST(StatementAllocationSweep, EveryAllocationFromTheKthOnFailingEndsTheStatementAlone) {
  sweep_statements({.count_refusal = CountRefusal::FromLimitOn});
}

TEST(StatementAllocationSweep, TheKthAllocationAloneFailingEndsTheStatementAlone) {
  sweep_statements({.count_refusal = CountRefusal::AtLimitOnly});
}

TEST(StatementAllocationSweep, TheKthAllocationFailingEvenInASecondFillEndsTheStatementAlone) {
  sweep_statements({.count_refusal = CountRefusal::AtLimitOnly, .count_refuses_unrefused = true});
}

}  // namespace
}  // namespace velmoran
