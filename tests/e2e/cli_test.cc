// The command line, the configuration file and the statement lists, as a user runs them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "e2e/request_fields.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "support/bytes_test_util.h"

namespace velmoran::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::velmoran::testing::hex_bytes;

// Adds two helpers to ClientFixture: the statements the server received and a builder for the
// usual scenario. A test must call start() before using either one, because both read server_.
class Cli : public ClientFixture {
 protected:
  // Only the Query requests count here, in the order they arrived, so logins and logouts never
  // appear in the list.
  std::vector<std::string> statements() const { return queried_statements(server_->requests()); }

  // The scripted answers are served in this order: one login, `queries` one-row answers, then a
  // logout. For example, login_logout(2) answers login, query, query, logout, and the default of 0
  // suits a run that sends no statement.
  fake::Scenario login_logout(int queries = 0) const {
    fake::Scenario scenario;
    scenario.add(fake::kLoginMethod, fake::login_reply());
    for (int i = 0; i < queries; ++i) scenario.add(fake::kQueryMethod, fake::one_row_reply());
    scenario.add(fake::kLogoutMethod, fake::logout_reply());
    return scenario;
  }
};

// The tests pair this exact stderr line, plus a newline, with exit status 101 and compare it
// whole.
constexpr std::string_view kMinimumRunnableSet =
    "Reading the configuration file failed and the startup parameters did not meet the minimum "
    "runnable set: user, password, endpoint!";

// Drops one trailing newline, then returns what follows the last newline that remains. For
// example, "x\nError: y\n" gives "Error: y". Text with no inner newline comes back whole, and an
// empty string stays empty.
std::string last_line(const std::string& text) {
  std::string trimmed = text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
  std::size_t start = trimmed.rfind('\n');
  return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// An empty -q still logs in and out: the server sees exactly two requests, and stdout holds only
// the login lines.
TEST_F(Cli, EmptyQueryLogsInAndOut) {
  start(login_logout());
  ClientResult result = run_connected({"-q", ""});
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_EQ(result.out, login_lines());
  EXPECT_EQ(result.err, "");
  std::vector<fake::Request> requests = server_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, fake::kLoginMethod);
  // Each body is compared whole, byte for byte, against the expected encoding.
  EXPECT_EQ(requests[0].body, hex_bytes(R"(0a 04 "root" 12 02 "pw" 28 01)"));
  EXPECT_EQ(requests[1].method, fake::kLogoutMethod);
  EXPECT_EQ(requests[1].body, hex_bytes("08 05"));
}

TEST_F(Cli, PasswordWithoutUserIsAValidationError) {
  // The empty scenario has nothing to answer with; the test's last check shows that no request
  // arrives.
  start({});
  ClientResult result = run({"-p", "secret"});
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_EQ(result.err, "Validation error: User is required when providing a password.\n");
  EXPECT_EQ(result.out, "");
  // The configuration file written here would complete the set, yet --user without --password is
  // still refused with status 1. The pairing check reads the command line alone.
  dir_.write("config/client_config.toml", "user = \"root\"\npassword = \"pw\"\nendpoint = \"" +
                                              server_->endpoint() + "\"\nbatch_size = 10\n");
  result = run({"--user", "root", "-q", ""});
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_EQ(result.err, "Validation error: Password is required when providing a user.\n");
  EXPECT_THAT(server_->requests(), IsEmpty());
}

// The version wins over a password without a user and over an unreachable endpoint. An unknown
// option beside -v still gives status 2, so the options are parsed before the version is printed.
TEST_F(Cli, VersionComesFirst) {
  start({});
  for (std::vector<std::string> args :
       {std::vector<std::string>{"-p", "x", "-v"}, {"--version", "-q", "a", "-e", "127.0.0.1:1"}}) {
    ClientResult result = run(args);
    EXPECT_EQ(result.exit_code, 0) << describe(result);
    EXPECT_EQ(result.out, "v2.1.3\n");
    EXPECT_EQ(result.err, "");
  }
  EXPECT_EQ(run({"-v", "--bogus"}).exit_code, 2);
}

// The first run has no file at the default path and no options; the second gives an endpoint
// without a user or password. Both stop at 101 before any request is sent.
TEST_F(Cli, UnreadableConfigurationWithoutMinimumSetStops) {
  start({});
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"-e", server_->endpoint(), "-q", "a"}}) {
    ClientResult result = run(args);
    EXPECT_EQ(result.exit_code, 101) << describe(result);
    EXPECT_EQ(result.err, std::string(kMinimumRunnableSet) + "\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_THAT(server_->requests(), IsEmpty());
}

// Every case ends before the login, even though the connect options are complete. Help exits 0
// with the option list on stdout; every other case exits 2 with "Usage" on stderr. 4294967296 is
// one past the largest 32-bit unsigned value, "-u root" repeats the -u already in the connect
// options, and --no-auth is given twice.
TEST_F(Cli, OptionTable) {
  start(login_logout());
  struct Case {
    std::vector<std::string> extra;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0},
      {{"-h"}, 0},
      {{"--bogus"}, 2},
      {{"word"}, 2},
      {{"-"}, 2},
      {{"--graph-id"}, 2},
      {{"--graph-id", "4294967296"}, 2},
      {{"--connect-timeout", "-1"}, 2},
      {{"--batch-size", "1.5"}, 2},
      {{"--batch-size", "0x10"}, 2},
      {{"--batch-size", "-5"}, 2},
      {{"--graph-name", "--no-auth"}, 2},
      {{"--no-auth", "--no-auth"}, 2},
      {{"-u", "root"}, 2},
      {{"-q", "a", "--query-input=a"}, 2},
  };
  // The runs go side by side, and the results come back in case order, so results[i] belongs to
  // cases[i].
  std::vector<std::vector<std::string>> extras;
  for (const Case& c : cases) extras.push_back(c.extra);
  const std::vector<ClientResult> results = run_connected_each(extras);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const ClientResult& result = results[i];
    EXPECT_EQ(result.exit_code, c.exit_code)
        << ::testing::PrintToString(c.extra) << describe(result);
    if (c.exit_code == 0) {
      EXPECT_THAT(result.out, HasSubstr("--batch-size"));
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_THAT(result.err, HasSubstr("Usage"));
    }
  }
  EXPECT_THAT(server_->requests(), IsEmpty());
}

// batch_size is written as a string rather than a number, which makes the whole file unreadable;
// with no options to fall back on, the run stops at 101.
TEST_F(Cli, ConfigurationFileTypesAreStrict) {
  start({});
  dir_.write("c.toml", "user = \"root\"\npassword = \"pw\"\nendpoint = \"" + server_->endpoint() +
                           "\"\nbatch_size = \"5\"\n");
  ClientResult result = run({"--config-path", "c.toml", "-q", ""});
  EXPECT_EQ(result.exit_code, 101) << describe(result);
  EXPECT_THAT(result.err, HasSubstr("minimum runnable set"));
  EXPECT_THAT(server_->requests(), IsEmpty());
}

// Both files hold the same content, yet the ".json" file is refused with 101 while "GOOD.TOML" is
// accepted. The check on the extension ignores letter case.
TEST_F(Cli, ConfigurationFileNameRule) {
  start(login_logout());
  const std::string content = "user = \"file-user\"\npassword = \"pw\"\nendpoint = \"" +
                              server_->endpoint() + "\"\nbatch_size = 5\n";
  dir_.write("GOOD.TOML", content);
  dir_.write("good.json", content);
  ClientResult result = run({"--config-path", "good.json", "-q", ""});
  EXPECT_EQ(result.exit_code, 101) << describe(result);
  EXPECT_THAT(server_->requests(), IsEmpty());
  result = run({"--config-path", "GOOD.TOML", "-q", ""});
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  ASSERT_THAT(methods(), ElementsAre(fake::kLoginMethod, fake::kLogoutMethod));
  // The user field of the login carries "file-user", which shows the file was used and not the
  // connect options.
  EXPECT_EQ(fields_of(server_->requests()[0].body).bytes[1], "file-user");
}

// With no --config-path, the client reads config/client_config.toml under the working folder.
// --batch-size 7 overrides the file's 5, while the file's graph_name "g" still applies.
TEST_F(Cli, DefaultFileAndOptionsOverKeys) {
  start(login_logout(1));
  dir_.write("config/client_config.toml", "user = \"root\"\npassword = \"pw\"\nendpoint = \"" +
                                              server_->endpoint() +
                                              "\"\nbatch_size = 5\ngraph_name = \"g\"\n");
  ClientResult result = run({"--batch-size", "7", "-q", "a"});
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(result.out, HasSubstr("Current Graph is: g\n"));
  std::vector<fake::Request> requests = server_->requests();
  ASSERT_EQ(requests.size(), 3u);
  // The graph name travels in the login; the query's varint at index 6 carries 7, the option's
  // value, not the file's 5.
  EXPECT_EQ(fields_of(requests[0].body).bytes[4], "g");
  EXPECT_EQ(fields_of(requests[1].body).varints[6], 7u);
}

// An unparsable file named by --config-path does not stop a run whose options give user, password
// and endpoint. The batch size then falls back to 32.
TEST_F(Cli, FallbackWhenTheFileIsUnreadable) {
  start(login_logout(1));
  dir_.write("c.toml", "not toml");
  ClientResult result = run(
      {"-u", "root", "-p", "pw", "-e", server_->endpoint(), "--config-path", "c.toml", "-q", "a"});
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_EQ(result.err, "");
  std::vector<fake::Request> requests = server_->requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(fields_of(requests[1].body).varints[6], 32u);
}

// A key of 40,000 dotted parts once took the TOML parser past the stack; now the file is
// unreadable like any other, in the default place too.
TEST_F(Cli, DeeplyNestedConfigurationIsUnreadable) {
  start(login_logout(1));
  std::string key = "a";
  // Builds "a.a.….a" with 40,000 parts joined by 39,999 dots.
  for (int i = 1; i < 40000; ++i) key += ".a";
  dir_.write("config/client_config.toml", "user = \"root\"\npassword = \"pw\"\nendpoint = \"" +
                                              server_->endpoint() + "\"\nbatch_size = 5\n" + key +
                                              " = 1\n");
  ClientResult result = run({"-q", "a"});
  EXPECT_EQ(result.exit_code, 101) << describe(result);
  EXPECT_EQ(result.err, std::string(kMinimumRunnableSet) + "\n");
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(server_->requests(), IsEmpty());
  // With user, password and endpoint given the fallback serves: batches of 32, not 5.
  result = run({"-u", "root", "-p", "pw", "-e", server_->endpoint(), "-q", "a"});
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_EQ(result.err, "");
  std::vector<fake::Request> requests = server_->requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(fields_of(requests[1].body).varints[6], 32u);
}

// With magic_key in the file, the password field sent at login is no longer the plain "password";
// the result is compared whole.
TEST_F(Cli, MagicKeyEncryptsThePassword) {
  start(login_logout());
  dir_.write("config/client_config.toml",
             "user = \"root\"\npassword = \"password\"\nendpoint = \"" + server_->endpoint() +
                 "\"\nbatch_size = 5\nmagic_key = \"secret\"\n");
  ClientResult result = run({"-q", ""});
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  ASSERT_FALSE(server_->requests().empty());
  EXPECT_EQ(fields_of(server_->requests()[0].body).bytes[2], "Pccy0QvCw4ABzrdDguLmdw==");
}

TEST_F(Cli, StatementsAreCutTrimmedAndSkipped) {
  start(login_logout(2));
  // The list is split on ';', each piece is trimmed, and empty pieces are dropped, so exactly "a"
  // and "b" are sent, followed by the logout.
  ClientResult result = run_connected({"-q", "a;;  b ;"});
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(statements(), ElementsAre("a", "b"));
  EXPECT_EQ(methods().back(), fake::kLogoutMethod);
}

TEST_F(Cli, OnlyWhiteSpaceSendsNoQuery) {
  start(login_logout());
  // Pieces that are only whitespace are dropped, leaving no query at all; the output is just the
  // login lines.
  ClientResult result = run_connected({"-q", " ; ;"});
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_EQ(result.out, login_lines());
  EXPECT_THAT(methods(), ElementsAre(fake::kLoginMethod, fake::kLogoutMethod));
}

// The scenario also holds an answer for z and a logout, but the client stops at y's error. So the
// last request is the failed query, and find equal to rfind proves that "Error: " appears only
// once on stderr.
TEST_F(Cli, FailingStatementStopsTheListWithoutLogout) {
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, fake::login_reply());
  scenario.add(fake::kQueryMethod, fake::one_row_reply());
  scenario.add(fake::kQueryMethod, fake::status(13, "boom"));
  scenario.add(fake::kQueryMethod, fake::one_row_reply());
  scenario.add(fake::kLogoutMethod, fake::logout_reply());
  start(std::move(scenario));
  ClientResult result = run_connected({"-q", "x;y;z"});
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_THAT(statements(), ElementsAre("x", "y"));
  EXPECT_EQ(methods().back(), fake::kQueryMethod);
  EXPECT_THAT(result.out, HasSubstr("total rows 1 spends: "));
  EXPECT_THAT(result.out, HasSubstr("error: boom\n"));
  EXPECT_THAT(last_line(result.err), ::testing::StartsWith("Error: "));
  EXPECT_THAT(last_line(result.err), HasSubstr("boom"));
  EXPECT_EQ(result.err.find("Error: "), result.err.rfind("Error: "));
}

TEST_F(Cli, QueryInputWinsOverFile) {
  start(login_logout(1));
  // -q wins over -f, so missing.gql is never opened and its absence does no harm.
  ClientResult result = run_connected({"-f", "missing.gql", "-q", "a"});
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(statements(), ElementsAre("a"));
}

// Only the whitespace around each statement is trimmed. The three leading bytes stay at the head
// of the first statement, and its inner newline is kept.
TEST_F(Cli, FileStatementsKeepTheByteOrderMark) {
  start(login_logout(2));
  dir_.write("s.gql", "\xef\xbb\xbfmatch (n)\nreturn n;\n\n return 1 ;\n");
  ClientResult result = run_connected({"-f", "s.gql"});
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(statements(), ElementsAre("\xef\xbb\xbfmatch (n)\nreturn n", "return 1"));
  EXPECT_EQ(methods().back(), fake::kLogoutMethod);
}

TEST_F(Cli, UnreadableFileStopsAfterTheLogin) {
  // There are two logins, one for each run. The file is read after the login, so each run prints
  // the login lines, then ends at 101 with no logout and no "Error: " line.
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, fake::login_reply());
  scenario.add(fake::kLoginMethod, fake::login_reply());
  start(std::move(scenario));
  dir_.write("bad.gql", "a;\xff;");
  for (const char* file : {"missing.gql", "bad.gql"}) {
    ClientResult result = run_connected({"-f", file});
    EXPECT_EQ(result.exit_code, 101) << describe(result);
    EXPECT_EQ(result.out, login_lines());
    EXPECT_THAT(result.err, ::testing::StartsWith("could not read file: "));
    EXPECT_THAT(result.err, ::testing::Not(HasSubstr("Error: ")));
  }
  EXPECT_THAT(methods(), ElementsAre(fake::kLoginMethod, fake::kLoginMethod));
}

TEST_F(Cli, RefusedLoginEndsWithItsError) {
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, fake::reply(hex_bytes("10 05")));  // success false
  start(std::move(scenario));
  ClientResult result = run_connected({"-q", "a"});
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_EQ(last_line(result.err), "Error: AuthError(\"Authentication failed!\")");
  EXPECT_THAT(methods(), ElementsAre(fake::kLoginMethod));
}

// A parent may start the client with descriptors closed. The run must not change its status,
// and a closed input must read as empty, not as a descriptor that a library opened meanwhile.
TEST_F(Cli, ClosedStandardStreams) {
  // This single ordered scenario serves both cases. The first run logs in and gets the failing
  // query; the second logs in and logs out without sending any query.
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, fake::login_reply());
  scenario.add(fake::kQueryMethod, fake::status(13, "boom"));
  scenario.add(fake::kLoginMethod, fake::login_reply());
  scenario.add(fake::kLogoutMethod, fake::logout_reply());
  start(std::move(scenario));
  struct Case {
    std::string rest_of_command;
    int exit_code;
  };
  // The first case closes all three standard streams, and the failed query still ends with status
  // 1. The second reads the closed stdin as its statement file; that file must read as empty, so
  // no query is sent and the run ends with 0.
  const std::vector<Case> cases = {
      {"-q a <&- >&- 2>&-", 1},
      {"-f /proc/self/fd/0 <&- >/dev/null", 0},
  };
  for (const Case& c : cases) {
    const std::string command = "cd '" + dir_.path().string() + "' && '" + client_path() +
                                "' -u root -p pw -e " + server_->endpoint() +
                                " --config-path none.toml " + c.rest_of_command;
    // std::system runs the line through a shell so that its redirections close the descriptors. A
    // run that dies by a signal fails WIFEXITED.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.rest_of_command;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.rest_of_command;
  }
  EXPECT_THAT(methods(), ElementsAre(fake::kLoginMethod, fake::kQueryMethod, fake::kLoginMethod,
                                     fake::kLogoutMethod));
}

// A reader that went away must make writes fail, not kill the client before its exit status.
TEST_F(Cli, ClosedOutputPipeIsNoSignal) {
  start(login_logout());
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // With the read end closed, every write to the pipe finds no reader.
  close(pipe_ends[0]);
  std::vector<std::string> args = connect_args();
  args.insert(args.end(), {"-q", ""});
  std::vector<char*> argv;
  std::string program = client_path();
  // The argv entries point into `program` and `args`, which live until execv in the child. execv
  // needs the final null entry.
  argv.push_back(program.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Stdout becomes the pipe's write end. If chdir or execv fails, _exit(127) ends the child
    // without running any of the test's code.
    dup2(pipe_ends[1], STDOUT_FILENO);
    if (chdir(dir_.path().c_str()) == 0) execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent drops its copy of the write end, so only the child holds the pipe.
  close(pipe_ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A death by signal fails here, and the signal number is printed with it.
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  // The login's first line cannot be written: the run fails before anything is sent.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // No request reached the server, so the failed write stopped the run before the login was sent.
  EXPECT_THAT(methods(), IsEmpty());
}

}  // namespace
}  // namespace velmoran::e2e
