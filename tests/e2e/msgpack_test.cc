// MessagePack result batches printed through the client as a user sees them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fake_server/fake_server.h"

namespace velmoran::e2e {
namespace {

using fake::bytes_from_hex;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// Column "v", one vertex key of type 300, then the schema row naming schema 300 "person".
constexpr const char* kPersonDataSet =
    "92 91 a1 76 92 92 91 81 a9 56 65 72 74 65 78 4b 65 79 cf 96 44 00 00 00 00 30 39 00 92 96 "
    "81 a6 56 65 63 74 6f 72 91 81 a6 55 49 6e 74 33 32 cd 01 2c 81 a6 56 65 63 74 6f 72 91 81 "
    "a6 53 74 72 69 6e 67 a6 70 65 72 73 6f 6e 81 a6 56 65 63 74 6f 72 91 81 a6 56 65 63 74 6f "
    "72 91 81 a6 55 49 6e 74 33 32 00 81 a6 56 65 63 74 6f 72 91 81 a6 56 65 63 74 6f 72 91 81 "
    "a6 53 74 72 69 6e 67 a4 6e 61 6d 65 81 a6 56 65 63 74 6f 72 91 81 a7 42 6f 6f 6c 65 61 6e "
    "c3 81 a6 56 65 63 74 6f 72 91 81 a6 55 49 6e 74 36 34 00 00";

// A last answer (state 3) whose data is the MessagePack data set `data_set_hex`.
fake::Answer msgpack_answer(const std::string& data_set_hex) {
  const std::string data = bytes_from_hex(data_set_hex);
  std::string answer = bytes_from_hex("08 03 22");
  for (std::size_t length = data.size();; length >>= 7) {
    if (length < 0x80) {
      answer.push_back(static_cast<char>(length));
      break;
    }
    answer.push_back(static_cast<char>(0x80 | (length & 0x7f)));
  }
  return fake::reply(answer + data);
}

class MsgpackResults : public testing::Test {
 protected:
  ClientResult run_statement(fake::Answer answer) {
    fake::Scenario scenario;
    scenario.add(fake::kLoginMethod, fake::reply(bytes_from_hex("08 01 10 05 18 02")));
    scenario.add(fake::kQueryMethod, std::move(answer));
    scenario.add(fake::kLogoutMethod, fake::reply(""));
    server_ = fake::FakeServer::start(std::move(scenario));
    EXPECT_NE(server_, nullptr);
    ClientRun run;
    run.args = {"-u",
                "root",
                "-p",
                "pw",
                "-e",
                server_->endpoint(),
                "--config-path",
                "none.toml",
                "-q",
                "match (v) return v"};
    run.working_dir = dir_.path();
    return run_client(run);
  }

  std::string login_lines() const {
    return "connect to db http://" + server_->endpoint() +
           "\nWelcome to Velmoran\nCurrent Graph is: None\n";
  }

  std::vector<std::string> methods() const {
    std::vector<std::string> names;
    for (const fake::Request& request : server_->requests()) names.push_back(request.method);
    return names;
  }

  TempDir dir_;
  std::unique_ptr<fake::FakeServer> server_;
};

TEST_F(MsgpackResults, SchemaRowLabelsTheVertex) {
  const ClientResult result = run_statement(msgpack_answer(kPersonDataSet));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  const std::string table =
      "+-------------------------------------------+\n"
      "| v                                         |\n"
      "+===========================================+\n"
      "| _oid: 10827779404105527353, label: person |\n"
      "+-------------------------------------------+\n";
  ASSERT_EQ(result.out.rfind(login_lines() + table, 0), 0u) << result.out;
  EXPECT_THAT(result.out.substr(login_lines().size() + table.size()),
              ContainsRegex("^total rows 1 spends: [0-9]+ms\n\n$"));
  EXPECT_EQ(result.err, "");
}

TEST_F(MsgpackResults, SingleErrorRowIsKept) {
  // column "error", one row holding the text "boom"
  const ClientResult result = run_statement(
      msgpack_answer("92 91 a5 65 72 72 6f 72 91 92 91 81 a6 53 74 72 69 6e 67 a4 62 6f 6f 6d 00"));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(result.out, HasSubstr("| error |\n+=======+\n| boom  |\n"));
  EXPECT_THAT(result.out, ContainsRegex("total rows 1 spends: [0-9]+ms\n\n$"));
}

TEST_F(MsgpackResults, OneRowFirstBatchIsOnlyTheSchemaRow) {
  std::string schema_row_only = kPersonDataSet;
  schema_row_only = "92 91 a1 76 91 " + schema_row_only.substr(schema_row_only.find("92 96"));
  const ClientResult result = run_statement(msgpack_answer(schema_row_only));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(result.out, HasSubstr("| v |\n+===+\n"));
  EXPECT_THAT(result.out, Not(HasSubstr("_oid")));
  EXPECT_THAT(result.out, ContainsRegex("total rows 0 spends: [0-9]+ms\n\n$"));
}

TEST_F(MsgpackResults, UndecodableBatchEndsTheRunWithoutLogout) {
  const ClientResult result = run_statement(msgpack_answer("92 91 a1 76"));
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_EQ(result.out, login_lines());
  EXPECT_THAT(result.err,
              HasSubstr("Failed to deserialize DataSet, because unexpected end of input"));
  EXPECT_EQ(methods(), (std::vector<std::string>{fake::kLoginMethod, fake::kQueryMethod}));
}

}  // namespace
}  // namespace velmoran::e2e
