// The shell's editing keys on a pseudo-terminal: the history search, the cleared screen and
// a terminal that becomes narrower while a line is edited.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "e2e/request_fields.h"
#include "e2e/terminal_client.h"
#include "support/terminal_screen_test_util.h"

namespace velmoran::e2e {
namespace {

using ::testing::ElementsAre;

constexpr std::string_view kShellPrompt = "root@velmoran [2]> ";

class ShellKeys : public TerminalClientFixture {
 protected:
  // A session answering `queries` statements with one row each, on a terminal of `columns`.
  void start(int queries, std::size_t columns = 80) {
    TerminalClientFixture::start(one_row_scenario_file(queries), columns, kRows);
  }

  // Waits for the `count`-th shell prompt and the editor's line after it.
  void wait_for_prompt(std::size_t count) {
    ASSERT_TRUE(client_->wait_for(std::string(kShellPrompt) + "\r\x1b[19C\x1b[J>> ", count))
        << ::testing::PrintToString(client_->screen());
  }

  std::vector<std::string> statements() const { return queried_statements(requests()); }

  static constexpr std::size_t kRows = 24;
};

TEST_F(ShellKeys, CtrlRFindsAnEarlierStatementAndEnterRunsIt) {
  start(3);
  wait_for_prompt(1);
  client_->type("match (n) return n.name;\r");
  wait_for_prompt(2);
  client_->type("return 1;\r");
  wait_for_prompt(3);
  client_->type(
      "\x12"
      "match");
  ASSERT_TRUE(client_->wait_for("(reverse-i-search)`match': match (n) return n.name;"))
      << ::testing::PrintToString(client_->screen());
  client_->type("\r");
  wait_for_prompt(4);
  client_->type("quit\r");
  EXPECT_EQ(client_->finish(), 0) << client_->screen();
  EXPECT_THAT(statements(),
              ElementsAre("match (n) return n.name;", "return 1;", "match (n) return n.name;"));
}

TEST_F(ShellKeys, CtrlGLeavesTheSearchWithTheLineAsItWas) {
  start(2);
  wait_for_prompt(1);
  client_->type("return 1;\r");
  wait_for_prompt(2);
  client_->type(
      "return 2\x12"
      "ret");
  ASSERT_TRUE(client_->wait_for("(reverse-i-search)`ret': "));
  client_->type("\x07;\r");
  wait_for_prompt(3);
  client_->type("quit\r");
  EXPECT_EQ(client_->finish(), 0) << client_->screen();
  EXPECT_THAT(statements(), ElementsAre("return 1;", "return 2;"));
}

TEST_F(ShellKeys, CtrlLClearsTheScreenAndDrawsThePromptsAndTheLineAgain) {
  start(1);
  wait_for_prompt(1);
  client_->type("abc");
  ASSERT_TRUE(client_->wait_for(">> abc\r\x1b[25C"));
  client_->type("\x0c");
  // Home, erase the screen, the shell's prompt, then the editor's line with the cursor after
  // "abc".
  const std::string redrawn = "\x1b[H\x1b[2Jroot@velmoran [2]> \r\x1b[19C\x1b[J>> abc\r\x1b[25C";
  ASSERT_TRUE(client_->wait_for(redrawn)) << ::testing::PrintToString(client_->screen());
  client_->type(";\r");
  wait_for_prompt(2);
  client_->type("quit\r");
  EXPECT_EQ(client_->finish(), 0) << client_->screen();
  EXPECT_THAT(statements(), ElementsAre("abc;"));
}

// The rows of `text` written from the first column of a terminal `columns` wide, as the
// screen shows them: without the spaces at their ends.
std::vector<std::string> wrapped(std::string_view text, std::size_t columns) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < text.size(); at += columns) {
    std::string row(text.substr(at, columns));
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

TEST_F(ShellKeys, NarrowerTerminalRedrawsAtOnceAndAnEditLeavesACorrectScreen) {
  start(1);
  const std::string line = "match (n) where n.name = 'abcdefghij' return n";
  wait_for_prompt(1);
  client_->type(line);
  // The line is drawn whole, the cursor after it: 19 + 3 + 46 columns.
  ASSERT_TRUE(client_->wait_for(">> " + line + "\r\x1b[68C"));
  velmoran::testing::TerminalScreen screen(80, kRows);
  std::size_t fed = 0;
  std::vector<std::string> shown;
  // Reads until the rows from the shell prompt's on, below the login lines, are `expected`
  // and the cursor stands at `column`.
  const auto screen_shows = [&](const std::vector<std::string>& expected, std::size_t column) {
    return client_->wait_until([&](const std::string& bytes) {
      screen.feed(std::string_view(bytes).substr(fed));
      fed = bytes.size();
      const std::vector<std::string> rows = screen.rows();
      const auto prompt_row = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
        return row.starts_with(kShellPrompt.substr(0, 10));
      });
      shown.assign(prompt_row, rows.end());
      return shown == expected && screen.cursor_column() == column;
    });
  };
  ASSERT_TRUE(screen_shows({std::string(kShellPrompt) + ">> " + line}, 68));
  // The terminal keeps its rows as they are, cut at the new width; the editor draws the line
  // again at that width before any key.
  screen.resize(30, kRows);
  client_->resize(30, kRows);
  EXPECT_TRUE(screen_shows(wrapped(std::string(kShellPrompt) + ">> " + line, 30), 68 % 30))
      << ::testing::PrintToString(shown);
  client_->type("\x01X");
  EXPECT_TRUE(screen_shows(wrapped(std::string(kShellPrompt) + ">> X" + line, 30), 23))
      << ::testing::PrintToString(shown);
  client_->type("\x05;\r");
  ASSERT_TRUE(client_->wait_for(std::string(kShellPrompt), 2));
  client_->type("quit\r");
  EXPECT_EQ(client_->finish(), 0) << client_->screen();
  EXPECT_THAT(statements(), ElementsAre("X" + line + ";"));
}

}  // namespace
}  // namespace velmoran::e2e
