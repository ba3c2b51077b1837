// MessagePack result batches printed through the client as a user sees them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "support/bytes_test_util.h"
#include "support/person_data_set_test_util.h"

namespace velmoran::e2e {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using ::velmoran::testing::hex_bytes;
using ::velmoran::testing::kPersonTable;
using ::velmoran::testing::person_data_set;
using ::velmoran::testing::person_schema_row_only;

// A last answer (state 3) whose data is the MessagePack data set `data`.
fake::Answer msgpack_answer(const std::string& data) {
  std::string answer = hex_bytes("08 03 22");
  for (std::size_t length = data.size();; length >>= 7) {
    if (length < 0x80) {
      answer.push_back(static_cast<char>(length));
      break;
    }
    answer.push_back(static_cast<char>(0x80 | (length & 0x7f)));
  }
  return fake::reply(answer + data);
}

class MsgpackResults : public ::testing::Test {
 protected:
  ClientResult run_statement(fake::Answer answer) {
    fake::Scenario scenario;
    scenario.add(fake::kLoginMethod, fake::login_reply());
    scenario.add(fake::kQueryMethod, std::move(answer));
    scenario.add(fake::kLogoutMethod, fake::logout_reply());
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
  const ClientResult result = run_statement(msgpack_answer(person_data_set()));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  const std::string table(kPersonTable);
  ASSERT_EQ(result.out.rfind(login_lines() + table, 0), 0u) << result.out;
  EXPECT_THAT(result.out.substr(login_lines().size() + table.size()),
              ContainsRegex("^total rows 1 spends: [0-9]+ms\n\n$"));
  EXPECT_EQ(result.err, "");
}

TEST_F(MsgpackResults, SingleErrorRowIsKept) {
  // column "error", one row holding the text "boom"
  const ClientResult result = run_statement(
      msgpack_answer(hex_bytes(R"(92 91 a5 "error" 91 92 91 81 a6 "String" a4 "boom" 00)")));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(result.out, HasSubstr("| error |\n+=======+\n| boom  |\n"));
  EXPECT_THAT(result.out, ContainsRegex("total rows 1 spends: [0-9]+ms\n\n$"));
}

TEST_F(MsgpackResults, OneRowFirstBatchIsOnlyTheSchemaRow) {
  const ClientResult result = run_statement(msgpack_answer(person_schema_row_only()));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(result.out, HasSubstr("| v |\n+===+\n"));
  EXPECT_THAT(result.out, Not(HasSubstr("_oid")));
  EXPECT_THAT(result.out, ContainsRegex("total rows 0 spends: [0-9]+ms\n\n$"));
}

TEST_F(MsgpackResults, UndecodableBatchEndsTheRunWithoutLogout) {
  const ClientResult result = run_statement(msgpack_answer(hex_bytes(R"(92 91 a1 "v")")));
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_EQ(result.out, login_lines());
  EXPECT_THAT(result.err,
              HasSubstr("Failed to deserialize DataSet, because unexpected end of input"));
  EXPECT_EQ(methods(), (std::vector<std::string>{fake::kLoginMethod, fake::kQueryMethod}));
}

}  // namespace
}  // namespace velmoran::e2e
