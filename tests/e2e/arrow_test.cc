// Arrow result batches printed through the client as a user sees them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "fake_server/fake_server.h"
#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"

namespace velmoran::e2e {
namespace {

using ::velmoran::testing::protobuf_bytes_field;

using fake::bytes_from_hex;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using velmoran::testing::arrow_fixture;
using velmoran::testing::arrow_regression_input;

// An answer in `state` whose data is the Arrow file `fixture`, with its column types and its
// schema list.
fake::Answer arrow_answer(int state, const std::string& fixture, const std::string& meta_hex,
                          const std::string& client_info_hex) {
  std::string answer = bytes_from_hex("08") + static_cast<char>(state);
  answer += protobuf_bytes_field(4, arrow_fixture(fixture));
  answer += protobuf_bytes_field(6, bytes_from_hex(meta_hex));
  if (!client_info_hex.empty()) answer += protobuf_bytes_field(7, bytes_from_hex(client_info_hex));
  return fake::reply(answer);
}

// ["vertexkey", "edgekey"]
constexpr const char* kGraphHints = "92 a9 76 65 72 74 65 78 6b 65 79 a7 65 64 67 65 6b 65 79";
// ClientInfo {schemas: [vertex schema 0 "person", edge schema 0 "knows"]}
constexpr const char* kPersonKnows =
    "91 92 96 00 a6 56 65 72 74 65 78 a6 70 65 72 73 6f 6e 90 90 00 "
    "96 00 a4 45 64 67 65 a5 6b 6e 6f 77 73 90 90 00";

class ArrowResults : public ClientFixture {
 protected:
  ClientResult run_statement(std::vector<fake::Answer> answers) {
    fake::Scenario scenario;
    scenario.add(fake::kLoginMethod, fake::reply(bytes_from_hex("08 01 10 05 18 02")));
    for (fake::Answer& answer : answers) scenario.add(fake::kQueryMethod, std::move(answer));
    scenario.add(fake::kLogoutMethod, fake::reply(""));
    start(std::move(scenario));
    if (HasFatalFailure()) return {};
    return run_connected({"-q", "match (v) return v"});
  }
};

TEST_F(ArrowResults, LabelsLearntFromTheFirstBatchServeTheSecond) {
  std::vector<fake::Answer> answers;
  answers.push_back(arrow_answer(1, "graph_keys.arrow", kGraphHints, kPersonKnows));
  answers.push_back(arrow_answer(3, "graph_keys.arrow", kGraphHints, ""));
  const ClientResult result = run_statement(std::move(answers));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  const std::string row =
      "| _oid: 5, label: person | src: [_oid: 5, label: person], dest: [_oid: 7, label: person], "
      "label: knows, _ts: 3 |\n";
  const std::size_t first = result.out.find(row);
  ASSERT_NE(first, std::string::npos) << result.out;
  EXPECT_NE(result.out.find(row, first + row.size()), std::string::npos) << result.out;
  EXPECT_THAT(result.out, ContainsRegex("batch@0 rows:1 spends: [0-9]+ms\n"));
  EXPECT_THAT(result.out, ContainsRegex("total rows 2 spends: [0-9]+ms\n\n$"));
}

TEST_F(ArrowResults, CompressedBatchesPrintLikePlainOnes) {
  std::vector<fake::Answer> answers;
  // One hint per column: the binaries as blobs, the rest as their types imply.
  const std::string hints =
      "dc 00 12 a5 65 6d 70 74 79 a5 65 6d 70 74 79 a5 65 6d 70 74 79 a5 65 6d 70 74 79 a5 65 6d "
      "70 74 79 a5 65 6d 70 74 79 a5 65 6d 70 74 79 a5 65 6d 70 74 79 a5 65 6d 70 74 79 a5 65 6d "
      "70 74 79 a5 65 6d 70 74 79 a5 65 6d 70 74 79 a5 65 6d 70 74 79 a4 62 6c 6f 62 a4 62 6c 6f "
      "62 a4 62 6c 6f 62 a5 65 6d 70 74 79 a5 65 6d 70 74 79";
  answers.push_back(arrow_answer(3, "scalars_zstd.arrow", hints, ""));
  const ClientResult result = run_statement(std::move(answers));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(result.out, HasSubstr("| boolean | uint8 | uint16 |"));
  EXPECT_THAT(result.out, HasSubstr("velmoran velmoran"));
  EXPECT_THAT(result.out, ContainsRegex("total rows 3 spends: [0-9]+ms\n\n$"));
}

// 131,072 nulls in 1 KB: more cells than the table holds at once, so that the client lays the
// batch out twice, writing its rows as they come. The table is the one it would print whole.
TEST_F(ArrowResults, ABatchBeyondTheTablesBudgetPrintsItsWholeTable) {
  std::vector<fake::Answer> answers;
  answers.push_back(arrow_answer(3, "null_rows.arrow", "90", ""));
  const ClientResult result = run_statement(std::move(answers));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  std::string table = "+------+\n| n    |\n+======+\n| null |\n";
  for (int row = 1; row < 131072; ++row) table += "+------+\n| null |\n";
  table += "+------+\ntotal rows 131072 spends: ";
  // Compared without printing: the output is 2.4 MB.
  EXPECT_NE(result.out.find(table), std::string::npos) << result.out.substr(0, 500);
}

TEST_F(ArrowResults, AnUnreadableFileEndsTheRunWithItsError) {
  std::string file = arrow_fixture("two_batches.arrow");
  file[0] = 'X';
  fake::Answer answer = fake::reply(bytes_from_hex("08 03") + protobuf_bytes_field(4, file) +
                                    protobuf_bytes_field(6, ""));
  std::vector<fake::Answer> answers;
  answers.push_back(std::move(answer));
  const ClientResult result = run_statement(std::move(answers));
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("total rows")));
  EXPECT_THAT(result.err, HasSubstr("DastrinError(\"Failed to deserialize PlDataset, because the "
                                    "data does not start with the Arrow file magic\")"));
}

// A list of 240 M Null items in a file of 3 KB would print 1.4 GB: its row is refused as passing
// what a row may hold, before any of its items is converted.
TEST_F(ArrowResults, ACellThatMustPrintMoreThanARowMayHoldIsRefusedBeforeItConverts) {
  const std::string file = arrow_regression_input("null_items_240_mi_in_one_list");
  std::vector<fake::Answer> answers;
  answers.push_back(fake::reply(bytes_from_hex("08 03") + protobuf_bytes_field(4, file) +
                                protobuf_bytes_field(6, "")));
  const ClientResult result = run_statement(std::move(answers));
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_THAT(result.err, HasSubstr("row 1 of the batch prints more than 268435456 bytes, the "
                                    "most a row may hold"));
}

}  // namespace
}  // namespace velmoran::e2e
