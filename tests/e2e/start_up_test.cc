// Starting the client: the conventional forms of its command line, and a history path that
// is no regular file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"

namespace velmoran::e2e {
namespace {

using ::testing::HasSubstr;

class StartUp : public ClientFixture {
 protected:
  // Answers `runs` runs of the client, each a login and a logout.
  void start_server(int runs = 1) {
    fake::Scenario scenario;
    for (int i = 0; i < runs; ++i) {
      scenario.add(fake::kLoginMethod, fake::login_reply());
      scenario.add(fake::kLogoutMethod, fake::logout_reply());
    }
    start(std::move(scenario));
  }

  ClientResult run(std::vector<std::string> args, std::string stdin_bytes = "") const {
    return run_at_home(std::move(args), std::move(stdin_bytes));
  }
};

TEST_F(StartUp, ClusteredShortFlagsTakeTheirValueAfterThem) {
  // "-vq x" is "-v" with "-q x": the version is printed and nothing runs.
  for (std::vector<std::string> args : {std::vector<std::string>{"-vq", "x"}, {"-vqx"}}) {
    const ClientResult result = run(args);
    EXPECT_EQ(result.exit_code, 0) << describe(result);
    EXPECT_EQ(result.out, "v2.1.3\n");
    EXPECT_EQ(result.err, "");
  }
  const ClientResult missing_value = run({"-vq"});
  EXPECT_EQ(missing_value.exit_code, 2) << describe(missing_value);
  EXPECT_THAT(missing_value.err, HasSubstr("a value is required for '-q <QUERY_INPUT>'"));
  EXPECT_EQ(missing_value.out, "");
}

TEST_F(StartUp, DoubleDashEndsTheOptionsAndWhatFollowsIsABareWord) {
  start_server();
  for (const std::string after : {"-v", "select 1;"}) {
    std::vector<std::string> args = connect_args();
    args.insert(args.end(), {"--", after});
    const ClientResult result = run(args);
    EXPECT_EQ(result.exit_code, 2) << describe(result);
    EXPECT_THAT(result.err, HasSubstr("error: unexpected argument '" + after + "' found\n"));
    EXPECT_THAT(result.err, HasSubstr("Usage: velmoran-client [OPTIONS]\n"));
    EXPECT_EQ(result.out, "");
  }
  // Nothing after it: the options end and the shell runs as usual.
  std::vector<std::string> args = connect_args();
  args.push_back("--");
  const ClientResult result = run(args, "quit\n");
  EXPECT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(result.out, HasSubstr("bye, root!\n"));
}

TEST_F(StartUp, FifoAtTheHistoryPathDoesNotHoldTheShell) {
  start_server(2);
  const std::string history = (dir_.path() / ".velmoran.history").string();
  ASSERT_EQ(mkfifo(history.c_str(), 0600), 0);
  // Nothing ever writes to the FIFO: opening it to read as a file would wait for ever.
  const ClientResult quit = run(connect_args(), "quit\n");
  EXPECT_FALSE(quit.timed_out) << describe(quit);
  EXPECT_EQ(quit.exit_code, 0) << describe(quit);
  EXPECT_THAT(quit.out, HasSubstr("bye, root!\n"));
  EXPECT_EQ(quit.err, "");
  // Saving into it is refused as any failed save is: an immediate stop before the statement.
  const ClientResult entry = run(connect_args(), "match (n) return n;\nquit\n");
  EXPECT_FALSE(entry.timed_out) << describe(entry);
  EXPECT_EQ(entry.exit_code, 101) << describe(entry);
  EXPECT_THAT(entry.err, HasSubstr("not a regular file"));
}

}  // namespace
}  // namespace velmoran::e2e
