// Job control at the shell's prompt. A job of an interactive bash is stopped from outside and
// brought back with fg; the client on a terminal of its own, whose stop the system drops since
// no shell could bring it back, goes on at once.
//
// A SIGCONT sent just before the process stops itself is dropped by the system (a stop signal
// discards a pending SIGCONT), so no test sends the two back to back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <memory>
#include <string>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "e2e/terminal_client.h"
#include "fake_server/fake_server.h"

namespace velmoran::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::PrintToString;

constexpr std::string_view kBashPrompt = "job-shell$ ";
// The shell's prompt and the editor's first drawing of a line after it.
constexpr std::string_view kLineStart = "root@velmoran [2]> \r\x1b[19C\x1b[J>> ";

class ShellJobControl : public TerminalClientFixture {
 protected:
  std::vector<std::string> methods() const {
    std::vector<std::string> names;
    for (const fake::Request& request : requests()) names.push_back(request.method);
    return names;
  }
};

TEST_F(ShellJobControl, StoppedAtThePromptAndBroughtBackTheLineIsEditedAgain) {
  server_ = std::make_unique<FakeServerProcess>(
      dir_.write("scenario.txt", one_row_scenario_file(0)), record());
  ASSERT_NE(server_->port(), 0);
  client_ = TerminalClient::interactive_bash(home_.path(), std::string(kBashPrompt));
  ASSERT_TRUE(client_->started());
  ASSERT_TRUE(client_->wait_for(kBashPrompt)) << PrintToString(client_->screen());
  // What the client finds and must give back.
  const termios bash_modes = client_->modes();
  client_->type(TerminalClient::command_line(connect_args(server_->endpoint())) + "\n");
  ASSERT_TRUE(client_->wait_for(kLineStart)) << PrintToString(client_->screen());
  client_->type("ab");
  ASSERT_TRUE(client_->wait_for(">> ab")) << PrintToString(client_->screen());
  const pid_t job = client_->foreground_group();
  ASSERT_GT(job, 0);
  ASSERT_EQ(kill(job, SIGTSTP), 0);
  ASSERT_TRUE(client_->wait_for("Stopped")) << PrintToString(client_->screen());
  ASSERT_TRUE(client_->wait_for(kBashPrompt, 2)) << PrintToString(client_->screen());
  EXPECT_TRUE(same_modes(client_->modes(), bash_modes));
  client_->type("fg\n");
  // Drawn whole below what bash wrote.
  ASSERT_TRUE(client_->wait_for(std::string(kLineStart) + "ab"))
      << PrintToString(client_->screen());
  // Ctrl-A and a character act before any Enter: the terminal is in the editor's raw mode.
  client_->type("\x01X");
  ASSERT_TRUE(client_->wait_for(">> Xab")) << PrintToString(client_->screen());
  client_->type("\x03");
  ASSERT_TRUE(client_->wait_for(kBashPrompt, 3)) << PrintToString(client_->screen());
  EXPECT_TRUE(same_modes(client_->modes(), bash_modes));
  // bash ends with the status of the job.
  client_->type("exit\n");
  EXPECT_EQ(client_->finish(), 0) << PrintToString(client_->screen());
  EXPECT_THAT(methods(), ElementsAre(fake::kLoginMethod, fake::kLogoutMethod));
}

// SIGCONT alone draws the line anew too. The system drops the stop of a process that no shell
// controls, and the line goes on at once: keys typed during the stop act once it is over.
TEST_F(ShellJobControl, StopThatTheSystemDropsLeavesTheLineEditable) {
  start(one_row_scenario_file(1));
  ASSERT_TRUE(client_->wait_for(kLineStart)) << PrintToString(client_->screen());
  client_->type("ab");
  const std::string drawn_with_cursor_at_end = "\x1b[J>> ab\r\x1b[24C";
  ASSERT_TRUE(client_->wait_for(drawn_with_cursor_at_end)) << PrintToString(client_->screen());
  client_->send_signal(SIGCONT);
  ASSERT_TRUE(client_->wait_for(std::string(kLineStart) + "ab\r\x1b[24C"))
      << PrintToString(client_->screen());
  client_->send_signal(SIGTSTP);
  // Before the stop the line is drawn with the cursor at its end once more.
  ASSERT_TRUE(client_->wait_for(drawn_with_cursor_at_end, 3)) << PrintToString(client_->screen());
  client_->type("\x01X\x05;\r");
  ASSERT_TRUE(client_->wait_for(std::string(kLineStart), 2)) << PrintToString(client_->screen());
  client_->type("quit\r");
  EXPECT_EQ(client_->finish(), 0) << PrintToString(client_->screen());
  EXPECT_THAT(queried_statements(requests()), ElementsAre("Xab;"));
}

}  // namespace
}  // namespace velmoran::e2e
