// What the shell shows of a failed statement: a failed call has its "error:" line from the
// query, and a statement that failed inside the client is told as "Error: {debug form}". Either
// way the next statement runs and prints in full.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "e2e/terminal_client.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"
#include "support/elapsed_times_test_util.h"

namespace velmoran::e2e {
namespace {

using ::velmoran::testing::protobuf_bytes_field;

using ::velmoran::testing::masked_times;

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::velmoran::testing::arrow_fixture;
using ::velmoran::testing::arrow_regression_input;
using ::velmoran::testing::hex_bytes;

constexpr const char* kShellPrompt = "root@velmoran [2]> ";
const std::string kArrowMagicFailure =
    "Error: DastrinError(\"Failed to deserialize PlDataset, because the data does not start with "
    "the Arrow file magic\")\n";
// The table and the total of fake::one_row_reply(), its time masked.
const std::string kOneRowPrinted =
    "+---+\n| n |\n+===+\n| 1 |\n+---+\ntotal rows 1 spends: Nms\n\n";

// The last batch of a statement, its data the Arrow IPC file `file`, without column hints.
std::string arrow_answer(const std::string& file) {
  return hex_bytes("08 03") + protobuf_bytes_field(4, file) + protobuf_bytes_field(6, "");
}

std::string file_without_its_magic() {
  std::string file = arrow_fixture("two_batches.arrow");
  file[0] = 'X';
  return file;
}

// What was printed after the `n`-th shell prompt (from 1) up to the next one.
std::string after_prompt(const std::string& out, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t seen = 0; seen < n; ++seen) {
    at = out.find(kShellPrompt, at);
    if (at == std::string::npos) return "(no prompt " + std::to_string(n) + ")";
    at += std::string_view(kShellPrompt).size();
  }
  return out.substr(at, out.find(kShellPrompt, at) - at);
}

class ShellFailure : public ClientFixture {};

TEST_F(ShellFailure, AFailureInsideTheClientIsToldAndTheNextStatementPrintsInFull) {
  struct Case {
    std::string name;
    fake::Answer failing;
    ::testing::Matcher<std::string> told;
  };
  const std::vector<Case> cases = {
      {"an Arrow file that does not read", fake::reply(arrow_answer(file_without_its_magic())),
       kArrowMagicFailure},
      {"a row past what a row may hold",
       fake::reply(arrow_answer(arrow_regression_input("null_items_240_mi_in_one_list"))),
       AllOf(StartsWith("Error: "),
             HasSubstr("row 1 of the batch prints more than 268435456 bytes, the most a row may "
                       "hold"),
             EndsWith("\")\n"))},
      // The query has written the status message; the shell adds nothing.
      {"a failed call", fake::status(13, "boom"), "error: boom\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Scenario scenario;
    scenario.add(fake::kLoginMethod, fake::login_reply());
    scenario.add(fake::kQueryMethod, c.failing);
    scenario.add(fake::kQueryMethod, fake::one_row_reply());
    scenario.add(fake::kLogoutMethod, fake::logout_reply());
    start(std::move(scenario));
    const ClientResult result = run_at_home(connect_args(), "a;\nb;\nquit\n");
    EXPECT_EQ(result.exit_code, 0) << describe(result);
    EXPECT_EQ(result.err, "");
    const std::string out = masked_times(result.out);
    EXPECT_THAT(after_prompt(out, 1), c.told);
    EXPECT_EQ(after_prompt(out, 2), kOneRowPrinted);
    EXPECT_EQ(after_prompt(out, 3), "bye, root!\n");
    EXPECT_THAT(methods(), ElementsAre(fake::kLoginMethod, fake::kQueryMethod, fake::kQueryMethod,
                                       fake::kLogoutMethod));
  }
}

// The last batch of a statement, its data a MessagePack data set whose one value names as its
// kind the words `words`: the client's own failure, which quotes them.
fake::Answer msgpack_value_kind(const std::string& words) {
  const std::string data = hex_bytes(R"(92 91 a1 "v" 91 92 91 81 d9)") +
                           std::string(1, static_cast<char>(words.size())) + words +
                           hex_bytes(R"(a4 "boom" 00)");
  return fake::reply(hex_bytes("08 03") + protobuf_bytes_field(4, data));
}

// The server tells a lost or killed session only in words, and the client's own failure may
// quote them: it reconnects, as the words ask, and is told first, as any failure of its own is.
TEST_F(ShellFailure, AFailureOfTheClientsOwnInTheReconnectionWordsIsToldBeforeItReconnects) {
  struct Case {
    std::string words;
    std::string reconnecting;  // the shell's line
    bool run_again;            // the statement is run once more, and fails as before
  };
  const std::vector<Case> cases = {
      {"The current session has been killed.", "Attempting to reconnect...\n", false},
      {"Session not found.", "try again...\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    fake::Scenario scenario;
    scenario.add(fake::kLoginMethod, fake::login_reply());
    scenario.add(fake::kQueryMethod, msgpack_value_kind(c.words));
    scenario.add(fake::kLoginMethod, fake::login_reply(6, 2));
    if (c.run_again) scenario.add(fake::kQueryMethod, msgpack_value_kind(c.words));
    scenario.add(fake::kQueryMethod, fake::one_row_reply());
    scenario.add(fake::kLogoutMethod, fake::logout_reply());
    start(std::move(scenario));
    const ClientResult result = run_at_home(connect_args(), "a;\nb;\nquit\n");
    EXPECT_EQ(result.exit_code, 0) << describe(result);
    EXPECT_EQ(result.err, "");
    const std::string out = masked_times(result.out);
    const std::string first = after_prompt(out, 1);
    const std::string told = first.substr(0, first.find('\n') + 1);
    EXPECT_THAT(told, StartsWith("Error: DastrinError(\"Failed to deserialize DataSet, because "
                                 "unknown variant `" +
                                 c.words + "`, expected one of `None`, "));
    EXPECT_EQ(first, told + c.reconnecting + login_lines() + (c.run_again ? told : ""));
    EXPECT_EQ(after_prompt(out, 2), kOneRowPrinted);
    EXPECT_EQ(queried_statements(server_->requests()),
              (c.run_again ? std::vector<std::string>{"a;", "a;", "b;"}
                           : std::vector<std::string>{"a;", "b;"}));
  }
}

class TerminalShellFailure : public TerminalClientFixture {
 protected:
  // Waits for the `count`-th line the editor starts, then types `keys`.
  void type_at_prompt(std::size_t count, std::string_view keys) {
    ASSERT_TRUE(client_->wait_for("\x1b[J>> \r", count)) << client_->screen();
    client_->type(keys);
  }
};

// On the terminal the editor draws its lines between the texts of the statements, so the test
// looks for each text and for the prompt after it.
TEST_F(TerminalShellFailure, EachFailureIsToldOnceAndTheNextStatementPrintsInFull) {
  start(
      "login\n  message 08 01 10 05 18 02\n"
      "query\n  message " +
      fake::hex_from_bytes(arrow_answer(file_without_its_magic())) +
      "\n"
      "query\n  status 13 boom\n"
      "query\n  message 08 03 12 09 0a 01 6e 12 04 0a 02 28 01\n"
      "logout\n  text\n");
  type_at_prompt(1, "a;\r");
  ASSERT_TRUE(client_->wait_for(kShellPrompt, 2)) << client_->screen();
  type_at_prompt(2, "b;\r");
  ASSERT_TRUE(client_->wait_for(kShellPrompt, 3)) << client_->screen();
  type_at_prompt(3, "c;\r");
  ASSERT_TRUE(client_->wait_for(kShellPrompt, 4)) << client_->screen();
  type_at_prompt(4, "quit\r");
  EXPECT_EQ(client_->finish(), 0) << client_->screen();
  const std::string screen = masked_times(client_->screen());
  const std::string told = kArrowMagicFailure.substr(0, kArrowMagicFailure.size() - 1);
  EXPECT_THAT(screen, HasSubstr(told + "\r\n" + kShellPrompt));
  EXPECT_THAT(screen, HasSubstr("error: boom\r\n" + std::string(kShellPrompt)));
  EXPECT_THAT(screen, HasSubstr("| 1 |\r\n+---+\r\ntotal rows 1 spends: Nms\r\n\r\n"));
  // One line for each failure: the status failure has no "Error: " of the shell's.
  EXPECT_EQ(screen.find("Error: "), screen.rfind("Error: "));
  EXPECT_EQ(recorded_requests(record()).size(), 5u);
}

}  // namespace
}  // namespace velmoran::e2e
