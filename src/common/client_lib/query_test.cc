#include "common/client_lib/query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "common/client_lib/batch_memory.h"
#include "common/proto/data_set_table.h"
#include "common/proto/messages_decode.h"
#include "fake_server/batch_generator.h"
#include "support/allocation_cap_test_util.h"
#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"
#include "support/elapsed_times_test_util.h"
#include "support/fake_connection_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::masked_times;

using fake::hex_from_bytes;
using fake::kQueryMethod;
using fake::reply;
using fake::Scenario;
using ::velmoran::testing::hex_bytes;

// graph 2, "RETURN 1", session 5, option 0, batch size 32
constexpr const char* kRequest = "08 02 12 08 52 45 54 55 52 4e 20 31 20 05 28 00 30 20";

// A protobuf batch: column "a", one row holding the 64-bit integer `value`.
std::string protobuf_answer(const std::string& state_hex, const std::string& value_hex,
                            const std::string& stmt_id_hex = "") {
  return state_hex + " 12 09 0a 01 61 12 04 0a 02 30 " + value_hex + " " + stmt_id_hex;
}

// The table that the protobuf data set of `answer_hex` prints as.
std::string table_of(const std::string& answer_hex) {
  DecodeResult<ClientResponse> response = decode_client_response(hex_bytes(answer_hex));
  EXPECT_TRUE(response.ok());
  return render_data_set(*response->result, /*with_header=*/true);
}

std::vector<std::string> query_bodies(const FakeConnection& connected) {
  std::vector<std::string> bodies;
  for (const fake::Request& request : connected.server->requests()) {
    EXPECT_EQ(request.method, kQueryMethod);
    bodies.push_back(hex_from_bytes(request.body));
  }
  return bodies;
}

FakeConnection connect_to(const std::vector<fake::Answer>& answers) {
  Scenario scenario;
  for (const fake::Answer& answer : answers) scenario.add(kQueryMethod, answer);
  return connect_to_fake(std::move(scenario));
}

QueryOptions options_on(std::string& out, bool collect) {
  QueryOptions options;
  options.graph_id = 2;
  options.session_id = 5;
  options.batch_size = 32;
  options.collect = collect;
  options.out = OutputSink(out);
  return options;
}

Result<QueryRows> run(FakeConnection& connected, std::string& out, bool collect = false) {
  return client_query(connected.client, "RETURN 1", options_on(out, collect));
}

// The statement as the shell runs it, its failure telling whether the query wrote its line.
Result<QueryRows, StatementFailure> run_told(FakeConnection& connected, std::string& out,
                                             bool collect = false) {
  return query_statement(connected.client, "RETURN 1", options_on(out, collect));
}

TEST(Query, OneBatchPrintsTableAndTotal) {
  const std::string answer = protobuf_answer("08 03", "07");
  FakeConnection connected = connect_to({reply(hex_bytes(answer))});
  std::string out;
  Result<QueryRows> rows = run(connected, out);
  ASSERT_TRUE(rows.ok()) << error_code_debug(rows.error());
  EXPECT_EQ(*rows, QueryRows{});
  EXPECT_EQ(masked_times(out), table_of(answer) + "total rows 1 spends: Nms\n\n");
  EXPECT_EQ(query_bodies(connected), std::vector<std::string>{kRequest});
}

TEST(Query, BatchesFollowTheStateAndSendTheStatementId) {
  const std::string first = protobuf_answer("08 01", "01", "28 0b");
  const std::string second = protobuf_answer("08 02", "02", "28 0c");
  const std::string last = protobuf_answer("08 03", "03", "28 0d");
  FakeConnection connected =
      connect_to({reply(hex_bytes(first)), reply(hex_bytes(second)), reply(hex_bytes(last)),
                  reply(hex_bytes(first)), reply(hex_bytes(last))});
  std::string out;
  ASSERT_TRUE(run(connected, out).ok());
  EXPECT_EQ(masked_times(out), table_of(first) + "batch@0 rows:1 spends: Nms\n" + table_of(second) +
                                   "batch@1 rows:1 spends: Nms\n" + table_of(last) +
                                   "total rows 3 spends: Nms\n\n");
  // The next statement starts afresh: no statement id, batch number 0, a total of its own.
  std::string next_out;
  ASSERT_TRUE(run(connected, next_out).ok());
  EXPECT_EQ(masked_times(next_out), table_of(first) + "batch@0 rows:1 spends: Nms\n" +
                                        table_of(last) + "total rows 2 spends: Nms\n\n");
  const std::string with_id = std::string(kRequest) + " 38 ";
  EXPECT_EQ(query_bodies(connected),
            (std::vector<std::string>{kRequest, with_id + "0b", with_id + "0c", kRequest,
                                      with_id + "0b"}));
}

TEST(Query, ErrorAndUnknownStatesEndTheStatement) {
  struct Case {
    std::string state_hex;
    std::string warning;
  };
  const Case cases[] = {
      {"", ""},
      {"08 00", ""},
      {"08 07", "Unknown query response state number: 7, and return State::KError\n"},
      {"08 ff ff ff ff ff ff ff ff ff 01",
       "Unknown query response state number: -1, and return State::KError\n"},
  };
  for (const Case& c : cases) {
    // The warning goes to the standard error stream in collect mode too.
    for (const bool collect : {false, true}) {
      SCOPED_TRACE(c.state_hex + (collect ? " collect" : ""));
      const std::string answer = protobuf_answer(c.state_hex, "01");
      FakeConnection connected = connect_to({reply(hex_bytes(answer))});
      std::string out;
      ::testing::internal::CaptureStderr();
      Result<QueryRows> rows = run(connected, out, collect);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.warning);
      ASSERT_TRUE(rows.ok());
      EXPECT_EQ(masked_times(out),
                collect ? "" : table_of(answer) + "total rows 1 spends: Nms\n\n");
      EXPECT_EQ(query_bodies(connected).size(), 1u);
    }
  }
}

TEST(Query, RequestCarriesBatchSizeAsSent) {
  FakeConnection connected = connect_to({reply(hex_bytes("08 03 12 00"))});
  std::string out;
  QueryOptions options;
  options.batch_size = -1;
  options.out = OutputSink(out);
  ASSERT_TRUE(client_query(connected.client, "", options).ok());
  EXPECT_EQ(query_bodies(connected),
            std::vector<std::string>{"28 00 30 ff ff ff ff ff ff ff ff ff 01"});
}

TEST(Query, CollectGathersTextsAndPrintsNothing) {
  // The second batch adds a row with an unset value and names its column differently.
  const std::string second = "08 03 12 09 0a 01 62 12 02 0a 00 12 00";
  FakeConnection connected =
      connect_to({reply(hex_bytes(protobuf_answer("08 01", "01"))), reply(hex_bytes(second))});
  std::string out;
  ::testing::internal::CaptureStderr();
  Result<QueryRows> rows = run(connected, out, /*collect=*/true);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(out, "");
  EXPECT_EQ(rows->header, std::vector<std::string>{"a"});
  EXPECT_EQ(rows->rows, (std::vector<std::vector<std::string>>{{"1"}, {"None"}, {}}));
}

const std::string kUndecodable = "00";
// An answer that frames its data set well, whose one value runs past the end.
const std::string kUndecodableDataSet = protobuf_answer("08 03", "80");

std::string decode_failure_text(const std::string& answer_hex = kUndecodable) {
  DecodeResult<ClientResponse> response = decode_client_response(hex_bytes(answer_hex));
  EXPECT_FALSE(response.ok());
  return response.error().text();
}

TEST(Query, FailedCallPrintsStatusMessageAndGivesItsCode) {
  struct Case {
    fake::Answer answer;
    std::string message;
    ErrorCode error;
  };
  fake::Answer message_then_status = reply(hex_bytes(protobuf_answer("08 03", "01")));
  message_then_status.status_code = 9;
  message_then_status.status_message = "late";
  fake::Answer undecodable_data_set_then_status = reply(hex_bytes(kUndecodableDataSet));
  undecodable_data_set_then_status.status_code = 9;
  undecodable_data_set_then_status.status_message = "late";
  const std::string data_set_failure = decode_failure_text(kUndecodableDataSet);
  const Case cases[] = {
      {fake::status(2, "SCHEMA_NOT_FOUND: graph g1"), "SCHEMA_NOT_FOUND: graph g1",
       ErrorCode::SchemaNotFound("graph g1")},
      {fake::Answer{}, "Missing response message.",
       ErrorCode::GrpcStatusError("Code = 13, message = Missing response message.")},
      {reply(hex_bytes(kUndecodable)), decode_failure_text(),
       ErrorCode::GrpcStatusError("Code = 13, message = " + decode_failure_text())},
      {message_then_status, "late", ErrorCode::GrpcStatusError("Code = 9, message = late")},
      // A data set is decoded when its batch is shown, and fails as if it had been at once.
      {reply(hex_bytes(kUndecodableDataSet)), data_set_failure,
       ErrorCode::GrpcStatusError("Code = 13, message = " + data_set_failure)},
      {undecodable_data_set_then_status, data_set_failure,
       ErrorCode::GrpcStatusError("Code = 13, message = " + data_set_failure)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (const bool collect : {false, true}) {
      FakeConnection connected = connect_to({c.answer});
      std::string out;
      Result<QueryRows, StatementFailure> rows = run_told(connected, out, collect);
      ASSERT_FALSE(rows.ok());
      EXPECT_EQ(error_code_debug(rows.error().code), error_code_debug(c.error));
      EXPECT_EQ(out, collect ? "" : "error: " + c.message + "\n");
      // The shell adds a line of its own exactly where the query wrote none.
      EXPECT_EQ(rows.error().told, !collect);
    }
  }
}

// A failed call's line tells the statement's failure: where making its code meets the memory
// error, no line is out, since it would name a failure that is not the statement's.
TEST(Query, AFailedCallWhoseCodeCannotBeMadeWritesNoLine) {
  const std::string line = "error: " + decode_failure_text(kUndecodableDataSet) + "\n";
  std::uint64_t memory_errors = 0;
  for (std::uint64_t k = 0;; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    DecodeResult<ClientAnswer> decoded = decode_client_answer(hex_bytes(kUndecodableDataSet));
    ASSERT_TRUE(decoded.ok());
    std::string out;
    BatchContext context;
    context.out = OutputSink(out);
    const Result<std::uint64_t> shown =
        within_batch_memory([&] { return show_batch(std::move(decoded).value(), context); },
                            {.allocations = k, .count_refusal = CountRefusal::AtLimitOnly});
    ASSERT_FALSE(shown.ok());
    if (shown.error() != batch_memory_error()) {
      EXPECT_EQ(out, line);
      break;
    }
    ++memory_errors;
    EXPECT_EQ(out, "");
  }
  EXPECT_GT(memory_errors, 0u);
}

TEST(Query, FailureInALaterBatchKeepsWhatWasPrinted) {
  const std::string first = protobuf_answer("08 01", "01", "28 0b");
  FakeConnection connected = connect_to({reply(hex_bytes(first)), fake::status(14, "gone")});
  std::string out;
  Result<QueryRows> rows = run(connected, out);
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(error_code_debug(rows.error()),
            error_code_debug(ErrorCode::GrpcStatusError("Code = 14, message = gone")));
  EXPECT_EQ(masked_times(out), table_of(first) + "batch@0 rows:1 spends: Nms\nerror: gone\n");
}

TEST(Query, PathFollowsResultAndMeta) {
  const std::string arrow_error =
      error_code_debug(ErrorCode::DastrinError("Failed to deserialize PlDataset, because the data "
                                               "does not start with the Arrow file magic"));
  struct Case {
    std::string answer_hex;
    bool printed;  // the protobuf table
  };
  // A result wins over meta; an empty meta (32 00) still selects the Arrow path; without both,
  // empty data is no MessagePack data set.
  const std::string with_meta = protobuf_answer("08 03", "01") + " 32 00";
  for (const std::string& answer : {with_meta, std::string("08 03 32 00"), std::string("08 03")}) {
    SCOPED_TRACE(answer);
    FakeConnection connected = connect_to({reply(hex_bytes(answer))});
    std::string out;
    Result<QueryRows, StatementFailure> rows = run_told(connected, out);
    if (answer == with_meta) {
      ASSERT_TRUE(rows.ok());
      EXPECT_EQ(masked_times(out), table_of(with_meta) + "total rows 1 spends: Nms\n\n");
    } else {
      ASSERT_FALSE(rows.ok());
      EXPECT_EQ(out, "");
      // Nothing is out: the failure is for the shell to tell.
      EXPECT_FALSE(rows.error().told);
      if (answer == "08 03 32 00") {
        EXPECT_EQ(error_code_debug(rows.error().code), arrow_error);
      } else {
        EXPECT_NE(error_code_debug(rows.error().code), arrow_error);
      }
    }
  }
}

// What show_batch gave for `answer` as batch `first_batch` or a later one, with the table
// held within `budget` and each row within `row_bound`, and what it printed on `out`.
Result<std::uint64_t> show_within(const std::string& answer, bool first_batch, std::size_t budget,
                                  std::size_t row_bound, std::string& out) {
  BatchContext context;
  context.out = OutputSink(out);
  context.first_batch = first_batch;
  context.table_budget = budget;
  context.row_text_bound = row_bound;
  DecodeResult<ClientAnswer> decoded = decode_client_answer(answer);
  EXPECT_TRUE(decoded.ok());
  return show_batch(std::move(decoded).value(), context);
}

// What show_batch printed of `answer` as batch `first_batch` or a later one, with the table
// held within `budget`.
std::string shown(const std::string& answer, bool first_batch, std::size_t budget) {
  std::string out;
  const Result<std::uint64_t> rows = show_within(answer, first_batch, budget, kRowTextBound, out);
  EXPECT_TRUE(rows.ok()) << error_code_debug(rows.error());
  return out;
}

// The bytes of cell texts of each row of `answer` as batch `first_batch`, as collect mode
// gathers them, the header first.
std::vector<std::size_t> row_text_sizes(const std::string& answer, bool first_batch) {
  BatchContext context;
  context.collect = true;
  context.first_batch = first_batch;
  DecodeResult<ClientAnswer> decoded = decode_client_answer(answer);
  EXPECT_TRUE(decoded.ok());
  EXPECT_TRUE(show_batch(std::move(decoded).value(), context).ok());
  const auto size_of = [](const std::vector<std::string>& texts) {
    std::size_t size = 0;
    for (const std::string& text : texts) size += text.size();
    return size;
  };
  std::vector<std::size_t> sizes{size_of(context.rows.header)};
  for (const std::vector<std::string>& row : context.rows.rows) sizes.push_back(size_of(row));
  return sizes;
}

// Generated batches of `rows` rows in each encoding (the Arrow ones from their fixture).
std::vector<fake::BatchSource> every_encoding(std::uint32_t rows) {
  using fake::BatchEncoding;
  return {{BatchEncoding::Protobuf, rows, {}, {}},
          {BatchEncoding::MessagePack, rows, {}, {}},
          {BatchEncoding::Arrow, 0, ::velmoran::testing::arrow_fixture("bench_rows.arrow"), {}}};
}

// Within no budget every batch is laid out in two passes, its rows written as they come: the
// table is the one the whole batch prints, byte for byte, on every result path.
TEST(Query, EveryResultPathPrintsTheSameTableInBothLayouts) {
  for (const fake::BatchSource& source : every_encoding(1000)) {
    const fake::BatchEncoding encoding = source.encoding;
    for (const std::uint32_t batch : {0u, 1u}) {
      // The first MessagePack batch is decoded in full; later ones go from bytes to cells.
      const std::string answer = fake::generated_batch(source, batch, 1, 77);
      const std::string whole = shown(answer, batch == 0, kTableHeldBudget);
      EXPECT_GT(whole.size(), 90000u);
      EXPECT_EQ(shown(answer, batch == 0, 0), whole)
          << "encoding " << static_cast<int>(encoding) << ", batch " << batch;
    }
  }
}

// Every result path refuses the first row whose texts pass the bound, in either layout and
// from the bytes as from the decoded batch, and prints nothing of the batch; a row at the
// bound is printed.
TEST(Query, EveryResultPathRefusesTheFirstRowPastTheBound) {
  bool a_later_row_refused = false;
  for (const fake::BatchSource& source : every_encoding(200)) {
    const fake::BatchEncoding encoding = source.encoding;
    for (const std::uint32_t batch : {0u, 1u}) {
      const std::string answer = fake::generated_batch(source, batch, 1, 77);
      const std::vector<std::size_t> sizes = row_text_sizes(answer, batch == 0);
      // Bound by the longest text shorter than the longest row's (the header's among them):
      // the first of the longest rows is refused.
      const std::size_t longest = *std::max_element(sizes.begin() + 1, sizes.end());
      std::size_t bound = 0;
      for (const std::size_t size : sizes) bound = size < longest ? std::max(bound, size) : bound;
      ASSERT_LE(sizes.front(), bound);
      const std::size_t row =
          static_cast<std::size_t>(std::find(sizes.begin(), sizes.end(), longest) - sizes.begin());
      a_later_row_refused = a_later_row_refused || row > 1;
      const std::string context_text = "encoding " + std::to_string(static_cast<int>(encoding)) +
                                       ", batch " + std::to_string(batch);
      for (const std::size_t budget : {kTableHeldBudget, std::size_t{0}}) {
        std::string out;
        const Result<std::uint64_t> refused = show_within(answer, batch == 0, budget, bound, out);
        ASSERT_FALSE(refused.ok()) << context_text;
        EXPECT_EQ(refused.error(), row_text_overflow_error({row, bound})) << context_text;
        EXPECT_EQ(out, "") << context_text;
        const Result<std::uint64_t> shown_whole =
            show_within(answer, batch == 0, budget, longest, out);
        ASSERT_TRUE(shown_whole.ok()) << context_text;
        EXPECT_EQ(out, shown(answer, batch == 0, budget)) << context_text;
      }
    }
  }
  EXPECT_TRUE(a_later_row_refused) << "no row but the first was refused";
}

// What show_batch gave for `answer` under `limits`: its outcome, what it printed and how many
// allocations it asked for.
struct Shown {
  Result<std::uint64_t> rows;
  std::string out;
  std::uint64_t allocations = 0;
};

Shown show_counted(const std::string& answer, BatchBudgetLimits limits = {}) {
  Shown shown{0, {}, 0};
  // The standard output it stands for takes no memory of the batch's.
  shown.out.reserve(std::size_t{32} << 20);
  BatchContext context;
  context.out = OutputSink(shown.out);
  DecodeResult<ClientAnswer> decoded = decode_client_answer(answer);
  EXPECT_TRUE(decoded.ok());
  const BatchBudget counted({.bytes = std::numeric_limits<std::size_t>::max()});
  shown.rows =
      within_batch_memory([&] { return show_batch(std::move(decoded).value(), context); }, limits);
  shown.allocations = counted.allocations() + counted.refused();
  return shown;
}

// A protobuf batch of one column whose rows are `texts`.
std::string one_column_of(const std::vector<std::string>& texts) {
  std::string rows;
  for (const std::string& text : texts) rows += R"(row { value { value_str: ")" + text + R"(" } })";
  return fake::message_from_text(fake::kQueryMethod,
                                 R"(state: 3 result { header: "c" )" + rows + "}")
      .bytes;
}

// A table goes out in pieces as it is written, and a row of several lines takes memory as it
// is written: a memory error there ends the batch after its first pieces are out. The start of
// the table stays, and a line feed ends the row it cut, so that the failure's own line begins
// a line of its own. Here a row of 1 MiB makes every line of the table as wide, so that some
// 12 MiB are out before the row of two lines.
TEST(Query, ATableCutShortEndsTheRowItCut) {
  const std::string answer =
      one_column_of({std::string(std::size_t{1} << 20, 'a'), "b", "b", "b", "b", "x\\ny"});
  const Shown whole = show_counted(answer);
  ASSERT_TRUE(whole.rows.ok()) << error_code_debug(whole.rows.error());
  std::uint64_t rows_cut = 0;
  // The last allocations of the batch are its table's.
  for (std::uint64_t back = 1; back <= 16 && rows_cut == 0; ++back) {
    SCOPED_TRACE("allocation " + std::to_string(whole.allocations - back));
    const Shown cut = show_counted(answer, {.allocations = whole.allocations - back,
                                            .count_refusal = CountRefusal::AtLimitOnly});
    ASSERT_FALSE(cut.rows.ok());
    EXPECT_EQ(cut.rows.error(), batch_memory_error());
    if (cut.out.empty() || (whole.out.starts_with(cut.out) && cut.out.ends_with('\n'))) continue;
    ++rows_cut;
    ASSERT_TRUE(cut.out.ends_with('\n')) << "the row cut is left open";
    const std::string_view written = std::string_view(cut.out).substr(0, cut.out.size() - 1);
    EXPECT_TRUE(whole.out.starts_with(written));
    EXPECT_FALSE(written.ends_with('\n'));
  }
  EXPECT_GT(rows_cut, 0u) << "no table was cut inside a row";
}

// A small result takes only what it uses: under a cap on one allocation far below what a row
// may hold, every result path prints its statement as it does without one.
TEST(Query, ASmallResultPrintsUnderACapOnOneAllocation) {
  for (const fake::BatchSource& source : every_encoding(3)) {
    SCOPED_TRACE(static_cast<int>(source.encoding));
    const fake::Answer answer = reply(fake::generated_batch(source, 0, 3, 0));
    std::string uncapped;
    FakeConnection first = connect_to({answer});
    ASSERT_TRUE(run(first, uncapped).ok());
    std::string capped;
    FakeConnection second = connect_to({answer});
    const ::velmoran::testing::AllocationCap cap(::velmoran::testing::kAllocationCapBytes);
    const Result<QueryRows> rows = run(second, capped);
    ASSERT_TRUE(rows.ok()) << error_code_debug(rows.error());
    EXPECT_EQ(masked_times(capped), masked_times(uncapped));
  }
}

TEST(Query, ARefusedRowTellsItsNumberAndTheBound) {
  EXPECT_EQ(row_text_overflow_error({3, 268435456}),
            ErrorCode::MemoryQuotaExceeded(
                "row 3 of the batch prints more than 268435456 bytes, the most a row may hold"));
  EXPECT_EQ(row_text_overflow_error({0, 10}),
            ErrorCode::MemoryQuotaExceeded(
                "the header row of the batch prints more than 10 bytes, the most a row may hold"));
}

}  // namespace
}  // namespace velmoran
