// The fake server's generated batches, printed by the client as the benchmark runs them: the
// tables of every encoding must stay exactly what they are.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "e2e/harness.h"
#include "fake_server/fake_server.h"
#include "fake_server/scenario_file.h"
#include "support/elapsed_times_test_util.h"

namespace velmoran::e2e {
namespace {

using ::velmoran::testing::masked_times;

// The client's standard output for two batches of two rows, the timings blanked.
std::string printed_batches(const std::string& encoding) {
  // The login answer is given as text, then come the generated batches in `encoding` and a logout
  // whose status is 0.
  fake::ScenarioParse parse =
      fake::parse_scenario("login\n  text success: true session_id: 7 graph_id: 1\nbatches 2 2 " +
                           encoding + "\nlogout\n  text status: 0\n");
  // An empty error means the scenario parsed.
  EXPECT_EQ(parse.error, "");
  // This fake server runs inside the test process, and the client reaches it through `-e`.
  std::unique_ptr<fake::FakeServer> server = fake::FakeServer::start(std::move(parse.scenario));
  EXPECT_NE(server, nullptr);
  ClientRun run;
  // The config path is relative, so it is looked up in the fresh temporary folder that run_program
  // makes the working directory.
  run.args = {"-u",
              "u",
              "-p",
              "p",
              "-e",
              server->endpoint(),
              "--config-path",
              "none.toml",
              "-q",
              "match (n) return n"};
  ClientResult result = run_client(run);
  // describe adds the exit details, stdout and stderr to any failure message.
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  // Output before the first table border is dropped. When no table is printed, the whole output is
  // returned unmasked so that a mismatch shows it.
  const std::size_t table = result.out.find("+--");
  // masked_times blanks each timing to N, as the "spends: Nms" lines show.
  return table == std::string::npos ? result.out : masked_times(result.out.substr(table));
}

// Row i has id i, name name_i and score 1.5 × i, so rows 1 to 4 give 1.5, 3, 4.5 and 6. With
// protobuf, ts is printed as a plain integer.
TEST(GeneratedBatchesTest, ProtobufBatchesPrintTheirFourColumns) {
  EXPECT_EQ(printed_batches("protobuf"), R"(+----+--------+-------+------------------+
| id | name   | score | ts               |
+====+========+=======+==================+
| 1  | name_1 | 1.5   | 1577836801000000 |
+----+--------+-------+------------------+
| 2  | name_2 | 3     | 1577836802000000 |
+----+--------+-------+------------------+
batch@0 rows:2 spends: Nms
+----+--------+-------+------------------+
| id | name   | score | ts               |
+====+========+=======+==================+
| 3  | name_3 | 4.5   | 1577836803000000 |
+----+--------+-------+------------------+
| 4  | name_4 | 6     | 1577836804000000 |
+----+--------+-------+------------------+
total rows 4 spends: Nms

)");
}

// The same rows as the protobuf test, but here ts is printed as a date and time to the
// millisecond.
TEST(GeneratedBatchesTest, MessagePackBatchesShowTheirTimestamps) {
  EXPECT_EQ(printed_batches("msgpack"), R"(+----+--------+-------+-------------------------+
| id | name   | score | ts                      |
+====+========+=======+=========================+
| 1  | name_1 | 1.5   | 2020-01-01 00:00:01.000 |
+----+--------+-------+-------------------------+
| 2  | name_2 | 3     | 2020-01-01 00:00:02.000 |
+----+--------+-------+-------------------------+
batch@0 rows:2 spends: Nms
+----+--------+-------+-------------------------+
| id | name   | score | ts                      |
+====+========+=======+=========================+
| 3  | name_3 | 4.5   | 2020-01-01 00:00:03.000 |
+----+--------+-------+-------------------------+
| 4  | name_4 | 6     | 2020-01-01 00:00:04.000 |
+----+--------+-------+-------------------------+
total rows 4 spends: Nms

)");
}

}  // namespace
}  // namespace velmoran::e2e
