// The interactive shell as a user meets it: entries piped in, and a few typed on a
// pseudo-terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "e2e/request_fields.h"
#include "e2e/terminal_client.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "support/bytes_test_util.h"

namespace velmoran::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::velmoran::testing::hex_bytes;

std::string file_content(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Sent {
  std::vector<std::string> methods;
  std::vector<std::string> statements;     // of the Query requests
  std::vector<std::uint64_t> session_ids;  // of the Query requests
};

Sent sent_by(const std::vector<fake::Request>& requests) {
  Sent sent;
  for (const fake::Request& request : requests) {
    sent.methods.push_back(request.method);
    if (request.method != fake::kQueryMethod) continue;
    Fields fields = fields_of(request.body);
    sent.statements.push_back(fields.bytes[2]);
    sent.session_ids.push_back(fields.varints[4]);
  }
  return sent;
}

class Shell : public ClientFixture {
 protected:
  ClientResult run(std::string stdin_bytes) const {
    return run_at_home(connect_args(), std::move(stdin_bytes));
  }

  // Runs the client through /bin/sh, which can unset HOME or close descriptors first.
  ClientResult run_through_shell(const std::string& prefix, const std::string& suffix) const {
    std::string command = prefix + " '" + client_path() + "'";
    for (const std::string& arg : connect_args()) command += " '" + arg + "'";
    ClientRun client_run;
    client_run.args = {"-c", command + " " + suffix};
    client_run.stdin_bytes = "a;\nquit\n";
    client_run.working_dir = dir_.path();
    return run_program("/bin/sh", client_run);
  }

  Sent sent() const { return sent_by(server_->requests()); }
  std::filesystem::path history_path() const { return dir_.path() / ".velmoran.history"; }
};

fake::Scenario scenario_of(std::vector<std::pair<const char*, fake::Answer>> answers) {
  fake::Scenario scenario;
  for (auto& [method, answer] : answers) scenario.add(method, std::move(answer));
  return scenario;
}

fake::Answer login() { return fake::login_reply(); }
fake::Answer relogin() { return fake::login_reply(6, 3); }
fake::Answer row() { return fake::one_row_reply(); }
fake::Answer logout() { return fake::logout_reply(); }

TEST_F(Shell, EntryOverTwoLinesIsOneStatementAndIsKept) {
  start(scenario_of({{fake::kLoginMethod, login()},
                     {fake::kQueryMethod, row()},
                     {fake::kLogoutMethod, logout()}}));
  ClientResult result = run("match (n)\nreturn n;\nquit\n");
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  const Sent requests = sent();
  EXPECT_THAT(requests.methods,
              ElementsAre(fake::kLoginMethod, fake::kQueryMethod, fake::kLogoutMethod));
  EXPECT_THAT(requests.statements, ElementsAre("match (n)\nreturn n;"));
  EXPECT_TRUE(result.out.starts_with(login_lines() + "root@velmoran [2]> ")) << result.out;
  EXPECT_TRUE(result.out.ends_with("root@velmoran [2]> bye, root!\n")) << result.out;
  EXPECT_THAT(result.out, Not(HasSubstr(">> ")));
  EXPECT_EQ(file_content(history_path()), "#V2\nmatch (n)\\nreturn n;\n");
}

TEST_F(Shell, PlainHistoryIsRewrittenInTheNewForm) {
  start(scenario_of({{fake::kLoginMethod, login()},
                     {fake::kQueryMethod, row()},
                     {fake::kLogoutMethod, logout()}}));
  dir_.write(".velmoran.history", "old\\n;\r\n\nolder;\n");
  ClientResult result = run("new;\r\nquit\n");
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(sent().statements, ElementsAre("new;"));
  EXPECT_EQ(file_content(history_path()), "#V2\nold\\\\n;\nolder;\nnew;\n");
}

TEST_F(Shell, EntriesEndAtSemicolonOrQuit) {
  struct Case {
    std::string input;
    std::vector<std::string> statements;
    std::string history;  // empty: no file
  };
  const std::vector<Case> cases = {
      {"\n  \t\n  quit  \n", {}, ""},
      {"QUIT\nquit;\nquit\n", {"QUIT\nquit;"}, "#V2\nQUIT\\nquit;\n"},
      {"x\nquit\n;\nquit\n", {"x\nquit\n;"}, "#V2\nx\\nquit\\n;\n"},
      {"a;\na;\nquit\n", {"a;", "a;"}, "#V2\na;\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(history_path());
    start(scenario_of({{fake::kLoginMethod, login()},
                       {fake::kQueryMethod, row()},
                       {fake::kQueryMethod, row()},
                       {fake::kLogoutMethod, logout()}}));
    ClientResult result = run(c.input);
    EXPECT_EQ(result.exit_code, 0) << describe(result);
    EXPECT_TRUE(result.out.ends_with("bye, root!\n")) << describe(result);
    EXPECT_EQ(sent().statements, c.statements) << ::testing::PrintToString(c.input);
    const bool kept = std::filesystem::exists(history_path());
    EXPECT_EQ(kept ? file_content(history_path()) : "", c.history);
  }
}

TEST_F(Shell, EndOfInputInsideAnEntryLogsOut) {
  start(scenario_of({{fake::kLoginMethod, login()}, {fake::kLogoutMethod, logout()}}));
  ClientResult result = run("match (n)\nreturn n");
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_EQ(result.out, login_lines() + "root@velmoran [2]> ");
  EXPECT_THAT(sent().methods, ElementsAre(fake::kLoginMethod, fake::kLogoutMethod));
}

TEST_F(Shell, LineThatIsNotUtf8EndsTheShellWithoutLogout) {
  start(scenario_of({{fake::kLoginMethod, login()}, {fake::kLogoutMethod, logout()}}));
  ClientResult result = run("a\xff;\nquit\n");
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_TRUE(result.out.ends_with("> Error: Decode(stream did not contain valid UTF-8)\n"))
      << result.out;
  EXPECT_THAT(sent().methods, ElementsAre(fake::kLoginMethod));
}

TEST_F(Shell, LostOrKilledSessionIsReplacedByANewLogin) {
  struct Case {
    std::string error;    // the status message of the first statement, "a;"
    fake::Answer second;  // the answer to the statement after the new login
    std::vector<std::string> statements;
    std::vector<std::uint64_t> session_ids;
    std::string printed;
  };
  const std::vector<Case> cases = {
      // Run once more, and a second loss is not followed by a further login.
      {"lost: Session not found. (5)",
       fake::status(13, "Session not found."),
       {"a;", "a;", "b;"},
       {5, 6, 6},
       "error: lost: Session not found. (5)\ntry again...\nconnect to db"},
      {"x The current session has been killed. y",
       row(),
       {"a;", "b;"},
       {5, 6},
       "y\nAttempting to reconnect...\nconnect to db"},
  };
  for (const Case& c : cases) {
    start(scenario_of({{fake::kLoginMethod, login()},
                       {fake::kQueryMethod, fake::status(13, c.error)},
                       {fake::kLoginMethod, relogin()},
                       {fake::kQueryMethod, c.second},
                       {fake::kQueryMethod, row()},
                       {fake::kLogoutMethod, logout()}}));
    ClientResult result = run("a;\nb;\nquit\n");
    EXPECT_EQ(result.exit_code, 0) << describe(result);
    const Sent requests = sent();
    EXPECT_EQ(std::count(requests.methods.begin(), requests.methods.end(), fake::kLoginMethod), 2)
        << c.error;
    EXPECT_EQ(requests.statements, c.statements);
    EXPECT_EQ(requests.session_ids, c.session_ids);
    EXPECT_EQ(requests.methods.back(), fake::kLogoutMethod);
    EXPECT_EQ(server_->requests().back().body, hex_bytes("08 06"));
    EXPECT_THAT(result.out, HasSubstr(c.printed));
    EXPECT_THAT(result.out, HasSubstr("root@velmoran [3]> bye, root!\n"));
  }
}

TEST_F(Shell, FailedLoginAfterALostOrKilledSessionEndsTheRun) {
  for (const char* error : {"Session not found.", "The current session has been killed."}) {
    start(scenario_of({{fake::kLoginMethod, login()},
                       {fake::kQueryMethod, fake::status(13, error)},
                       {fake::kLoginMethod, fake::status(16, "no more")}}));
    ClientResult result = run("a;\nb;\nquit\n");
    EXPECT_EQ(result.exit_code, 1) << describe(result);
    EXPECT_THAT(result.err, ::testing::StartsWith("Error: "));
    EXPECT_THAT(sent().methods,
                ElementsAre(fake::kLoginMethod, fake::kQueryMethod, fake::kLoginMethod));
  }
}

TEST_F(Shell, ImmediateStopsSendNoLogout) {
  struct Case {
    std::string prefix;
    std::string suffix;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"HOME=$(printf '/h\\377') exec", "",
       "the home directory is not valid text: HOME is \"/h\\xFF\"\n"},
      {"exec", "<&-", "the line editor has no standard input\n"},
      {"exec", ">&-", "the line editor has no standard output\n"},
  };
  for (const Case& c : cases) {
    start(scenario_of({{fake::kLoginMethod, login()}, {fake::kLogoutMethod, logout()}}));
    ClientResult result = run_through_shell(c.prefix, c.suffix);
    EXPECT_EQ(result.exit_code, 101) << c.prefix << c.suffix << describe(result);
    EXPECT_EQ(result.err, c.message);
    EXPECT_THAT(sent().methods, ElementsAre(fake::kLoginMethod)) << c.prefix << c.suffix;
  }
}

// A user id that the password database does not know.
uid_t user_without_entry() {
  uid_t user = 40000;
  while (getpwuid(user) != nullptr) ++user;
  return user;
}

TEST_F(Shell, NoHomeAndNoPasswordEntryIsAnImmediateStop) {
  const std::string user = std::to_string(user_without_entry());
  // The client runs as that user inside a user namespace of its own.
  const std::string as_user = "exec unshare --user --map-user=" + user;
  ClientRun probe;
  probe.args = {"-c", as_user + " true"};
  if (run_program("/bin/sh", probe).exit_code != 0) GTEST_SKIP() << "no user namespaces here";
  const std::string no_entry = " and the password database has no entry for user " + user + "\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"unset HOME; ", "no home directory: HOME is not set" + no_entry},
      {"HOME= ", "no home directory: HOME is empty" + no_entry},
  };
  for (const auto& [home, message] : cases) {
    start(scenario_of({{fake::kLoginMethod, login()}, {fake::kLogoutMethod, logout()}}));
    ClientResult result = run_through_shell(home + as_user, "");
    EXPECT_EQ(result.exit_code, 101) << home << describe(result);
    EXPECT_EQ(result.err, message);
    EXPECT_THAT(sent().methods, ElementsAre(fake::kLoginMethod)) << home;
  }
}

TEST_F(Shell, HistoryThatCannotBeSavedStopsBeforeTheStatement) {
  start(scenario_of({{fake::kLoginMethod, login()}, {fake::kQueryMethod, row()}}));
  ClientRun client_run;
  client_run.args = connect_args();
  client_run.env["HOME"] = (dir_.path() / "missing").string();
  client_run.stdin_bytes = "a;\nquit\n";
  client_run.working_dir = dir_.path();
  ClientResult result = run_client(client_run);
  EXPECT_EQ(result.exit_code, 101) << describe(result);
  EXPECT_THAT(result.err, HasSubstr("the history file cannot be saved"));
  EXPECT_THAT(result.err, Not(HasSubstr("Error: ")));
  EXPECT_THAT(sent().methods, ElementsAre(fake::kLoginMethod));
}

constexpr const char* kShellPrompt = "root@velmoran [2]> ";
// The first drawing of every line: the prompt and an empty line, the cursor placed after it.
constexpr const char* kEditorPromptDrawn = "\x1b[J>> \r";

// The shell's prompt and the editor's after it, as a terminal in its own line mode shows them.
const std::string kPlainPrompts = std::string(kShellPrompt) + ">> ";

// How a case names the client's TERM.
std::string term_name(const std::optional<std::string>& term) {
  return term ? "TERM=" + *term : "TERM unset";
}

class TerminalShell : public TerminalClientFixture {
 protected:
  // As start(), with `term` as the client's TERM, or without one, and the requests of an
  // earlier start forgotten.
  void start_with_term(const std::string& scenario_file, const std::optional<std::string>& term) {
    if (term) {
      std::filesystem::remove(record());
      return start(scenario_file, 80, 24, *term);
    }
    start_server(scenario_file);
    client_ = std::make_unique<TerminalClient>(e2e::connect_args(server_->endpoint()), home_.path(),
                                               80, 24, std::nullopt);
    ASSERT_TRUE(client_->started());
  }

  // As start(), with the client's standard output into a pipe, and the requests of an earlier
  // start forgotten.
  void start_with_output_piped(const std::string& scenario_file) {
    start_server(scenario_file);
    client_ = TerminalClient::output_piped(e2e::connect_args(server_->endpoint()), home_.path());
    ASSERT_TRUE(client_->started());
  }

  // The server program on `scenario_file`, the requests of an earlier start forgotten.
  void start_server(const std::string& scenario_file) {
    std::filesystem::remove(record());
    server_ =
        std::make_unique<FakeServerProcess>(dir_.write("scenario.txt", scenario_file), record());
    ASSERT_NE(server_->port(), 0);
  }

  // Waits for the `count`-th line the editor starts, then types `keys`.
  void type_at_prompt(std::size_t count, std::string_view keys) {
    ASSERT_TRUE(client_->wait_for(kEditorPromptDrawn, count)) << client_->screen();
    client_->type(keys);
  }

  Sent sent() const { return sent_by(requests()); }
};

TEST_F(TerminalShell, EveryLineShowsTheEditorPromptAndUpRecallsTheEntry) {
  start(one_row_scenario_file(2));
  type_at_prompt(1, "match (n)\r");
  type_at_prompt(2, "return n;\r");
  ASSERT_TRUE(client_->wait_for(kShellPrompt, 2)) << client_->screen();
  type_at_prompt(3, "\x1b[A\r");
  ASSERT_TRUE(client_->wait_for(kShellPrompt, 3)) << client_->screen();
  type_at_prompt(4, "quit\r");
  EXPECT_EQ(client_->finish(), 0) << client_->screen();
  const std::string& screen = client_->screen();
  EXPECT_THAT(screen, HasSubstr(std::string(kShellPrompt) + "\r\x1b[19C\x1b[J>> "));
  EXPECT_THAT(screen, HasSubstr(">> match (n)\r\x1b[31C\r\n\r\x1b[J>> "));
  EXPECT_THAT(screen, HasSubstr("\r\x1b[J>> return n;\r\x1b[12C\r\n"));
  EXPECT_THAT(screen, HasSubstr(">> match (n)\r\nreturn n;\r\x1b[9C"));
  EXPECT_THAT(screen, HasSubstr("bye, root!"));
  const Sent requests = sent();
  EXPECT_THAT(requests.statements, ElementsAre("match (n)\nreturn n;", "match (n)\nreturn n;"));
  EXPECT_EQ(requests.methods.back(), fake::kLogoutMethod);
  EXPECT_EQ(file_content(home_.path() / ".velmoran.history"), "#V2\nmatch (n)\\nreturn n;\n");
}

TEST_F(TerminalShell, EditingAroundAnAccentedCharacter) {
  start(one_row_scenario_file(2));
  // "café", back over "é", erase "f", "X", to the end, ";".
  type_at_prompt(1, "caf\xc3\xa9\x1b[D\x7fX\x05;\r");
  ASSERT_TRUE(client_->wait_for(kShellPrompt, 2)) << client_->screen();
  // Ctrl-D on a line that is not empty deletes under the cursor.
  type_at_prompt(2, "\xc3\xa9x;\x01\x06\x04\r");
  ASSERT_TRUE(client_->wait_for(kShellPrompt, 3)) << client_->screen();
  type_at_prompt(3, "quit\r");
  EXPECT_EQ(client_->finish(), 0) << client_->screen();
  EXPECT_THAT(sent().statements, ElementsAre("caX\xc3\xa9;", "\xc3\xa9;"));
}

TEST_F(TerminalShell, InterruptAtThePromptLogsOut) {
  start(one_row_scenario_file(0));
  type_at_prompt(1, "match\r");
  type_at_prompt(2, "\x03");
  EXPECT_EQ(client_->finish(), 0) << client_->screen();
  EXPECT_THAT(sent().methods, ElementsAre(fake::kLoginMethod, fake::kLogoutMethod));
  EXPECT_THAT(client_->screen(), Not(HasSubstr("bye")));
}

// On every terminal the interrupt at the prompt leaves the shell as the Ctrl-C key of the
// editor does: typed on a terminal left in its own line mode, which makes it SIGINT, or sent
// as SIGINT from outside.
TEST_F(TerminalShell, InterruptAtThePromptOfEveryTerminalLogsOut) {
  struct Case {
    std::optional<std::string> term;
    bool from_outside;  // SIGINT sent to the client, not the key typed
  };
  const std::vector<Case> cases = {
      {"dumb", false}, {"", false}, {std::nullopt, false}, {"xterm", true}, {"dumb", true},
  };
  for (const Case& c : cases) {
    const std::string name = term_name(c.term) + (c.from_outside ? ", kill -INT" : ", Ctrl-C");
    start_with_term(one_row_scenario_file(0), c.term);
    const bool edited = c.term == "xterm";
    ASSERT_TRUE(client_->wait_for(edited ? kEditorPromptDrawn : kPlainPrompts))
        << name << ::testing::PrintToString(client_->screen());
    if (edited) {
      ASSERT_EQ(client_->modes().c_lflag & ECHO, 0u) << "not in the editor's raw mode";
    }
    if (c.from_outside) {
      client_->send_signal(SIGINT);
    } else {
      client_->type("ab\x03");
    }
    EXPECT_EQ(client_->finish(), 0) << name << ": status " << client_->wait_status();
    EXPECT_THAT(sent().methods, ElementsAre(fake::kLoginMethod, fake::kLogoutMethod)) << name;
    EXPECT_TRUE(same_modes(client_->modes(), client_->modes_at_start())) << name;
    if (!edited) {
      EXPECT_EQ(client_->screen().find('\x1b'), std::string::npos) << name;
    }
  }
}

// Typed on a terminal while the output goes into a pipe, as `velmoran-client … | tee log`
// runs: the terminal's own line mode gives the lines and the prompts go into the pipe alone.
// The interrupt at the prompt, the key typed or SIGINT sent from outside, logs out all the same.
TEST_F(TerminalShell, InterruptAtThePromptWithTheOutputPipedLogsOut) {
  for (const bool from_outside : {false, true}) {
    const std::string name = from_outside ? "kill -INT" : "Ctrl-C";
    start_with_output_piped(one_row_scenario_file(1));
    ASSERT_TRUE(client_->wait_for_output(kShellPrompt)) << name;
    client_->type("return 1;\r");
    ASSERT_TRUE(client_->wait_for_output(kShellPrompt, 2))
        << name << ::testing::PrintToString(client_->output());
    // No prompt on the terminal tells that the next line is asked for.
    ASSERT_TRUE(client_->wait_for_caught(SIGINT)) << name;
    if (from_outside) {
      client_->send_signal(SIGINT);
    } else {
      client_->type("ab\x03");
    }
    EXPECT_EQ(client_->finish(), 0) << name << ": status " << client_->wait_status();
    const Sent requests = sent();
    EXPECT_THAT(requests.methods,
                ElementsAre(fake::kLoginMethod, fake::kQueryMethod, fake::kLogoutMethod))
        << name;
    EXPECT_THAT(requests.statements, ElementsAre("return 1;")) << name;
    EXPECT_TRUE(same_modes(client_->modes(), client_->modes_at_start())) << name;
    const std::string& output = client_->output();
    EXPECT_TRUE(output.ends_with(std::string(kShellPrompt) + "\n"))
        << name << ::testing::PrintToString(output);
    EXPECT_THAT(output, Not(HasSubstr(">> "))) << name;
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << name;
    // The terminal shows its own echo of the keys and nothing of the client's.
    EXPECT_THAT(client_->screen(), HasSubstr("return 1;\r\n")) << name;
    EXPECT_THAT(client_->screen(), Not(HasSubstr(kShellPrompt))) << name;
  }
}

// Outside the prompt the interrupt keeps its default action: typed while a statement waits
// for its answer, it ends the client at once, with the terminal in its own modes.
TEST_F(TerminalShell, InterruptWhileAStatementRunsEndsTheClient) {
  start(
      "login\n  message 08 01 10 05 18 02\n"
      "query\n  message 08 03 12 09 0a 01 6e 12 04 0a 02 28 01\n  delay-ms 60000\n"
      "logout\n  text\n");
  type_at_prompt(1, "match (n) return n;\r");
  ASSERT_TRUE(wait_for_recorded(record(), fake::kQueryMethod)) << client_->screen();
  client_->type("\x03");
  EXPECT_EQ(client_->finish(), -1) << client_->screen();
  const int status = client_->wait_status();
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_THAT(sent().methods, ElementsAre(fake::kLoginMethod, fake::kQueryMethod));
  EXPECT_TRUE(same_modes(client_->modes(), client_->modes_at_start()));
}

// A signal at the prompt, while the editor holds the terminal in its raw mode: the modes that
// the client found come back, and the client ends by that signal as if it had none.
TEST_F(TerminalShell, ASignalAtThePromptGivesTheTerminalBack) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
    start(one_row_scenario_file(0));
    ASSERT_TRUE(client_->wait_for(kEditorPromptDrawn)) << client_->screen();
    ASSERT_EQ(client_->modes().c_lflag & ECHO, 0u) << "not in the editor's raw mode";
    client_->send_signal(signal_number);
    EXPECT_EQ(client_->finish(), -1) << client_->screen();
    const int status = client_->wait_status();
    ASSERT_TRUE(WIFSIGNALED(status)) << signal_number << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(same_modes(client_->modes(), client_->modes_at_start())) << signal_number;
  }
}

// As on a dumb terminal, so on one whose type is not told.
TEST_F(TerminalShell, ADumbTerminalReadsInItsOwnLineMode) {
  for (const std::optional<std::string>& term :
       {std::optional<std::string>("dumb"), std::optional<std::string>()}) {
    const std::string name = term_name(term);
    start_with_term(one_row_scenario_file(1), term);
    ASSERT_TRUE(client_->wait_for(kPlainPrompts)) << name << client_->screen();
    const termios now = client_->modes();
    EXPECT_NE(now.c_lflag & ICANON, 0u) << name;
    EXPECT_NE(now.c_lflag & ECHO, 0u) << name;
    client_->type("match (n)\r");
    ASSERT_TRUE(client_->wait_for(">> ", 2)) << name << client_->screen();
    client_->type("return n;\r");
    ASSERT_TRUE(client_->wait_for(kShellPrompt, 2)) << name << client_->screen();
    client_->type("quit\r");
    EXPECT_EQ(client_->finish(), 0) << name << client_->screen();
    const std::string& screen = client_->screen();
    EXPECT_EQ(screen.find('\x1b'), std::string::npos) << name << ::testing::PrintToString(screen);
    // The terminal's echo of each line after the prompt.
    EXPECT_THAT(screen, HasSubstr(">> match (n)\r\n>> return n;\r\n")) << name;
    EXPECT_THAT(screen, HasSubstr("bye, root!")) << name;
    EXPECT_THAT(sent().statements, ElementsAre("match (n)\nreturn n;")) << name;
  }
}

TEST_F(TerminalShell, EndOfInputOnAnEmptyLineLogsOut) {
  start(one_row_scenario_file(0));
  type_at_prompt(1, "ab\x7f\x7f\x04");
  EXPECT_EQ(client_->finish(), 0) << client_->screen();
  EXPECT_THAT(sent().methods, ElementsAre(fake::kLoginMethod, fake::kLogoutMethod));
}

}  // namespace
}  // namespace velmoran::e2e
