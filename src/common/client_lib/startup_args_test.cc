/*
 * Tests parse_client_args by feeding it token lists and checking which alternative of the outcome
 * comes back. Accepted lines are compared field by field against a ClientArgs built by a small
 * filler. Rejected lines must carry a nonempty, valid UTF-8 message and a usage that names the
 * program. Help must mention every option, and the exact messages are pinned for clustered flags
 * and "--". The last test fixes that the first problem from the left decides between rejection and
 * help.
 */
#include "common/client_lib/startup_args.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/text/utf8.h"

namespace velmoran {
namespace {

// Prepends a program path, since the parser takes the first element as the program's path. Its
// file name is what the rejection tests look for in the usage line.
ArgsOutcome parse(std::vector<std::string_view> tokens) {
  tokens.insert(tokens.begin(), "/usr/bin/velmoran-client");
  return parse_client_args(tokens);
}

struct AcceptedCase {
  std::vector<std::string_view> tokens;
  ClientArgs expected;
};

// Builds the expected record by letting a captureless lambda set only the fields the case names.
// Every other option stays absent or false, as the parser leaves options that are not given.
ClientArgs with(void (*fill)(ClientArgs&)) {
  ClientArgs args;
  fill(args);
  return args;
}

TEST(StartupArgs, AcceptedCommandLines) {
  const std::vector<AcceptedCase> cases = {
      {{}, ClientArgs{}},
      {{"-u", "root", "-p", "pw", "-e", "127.0.0.1:9"}, with([](ClientArgs& a) {
         a.user = "root";
         a.password = "pw";
         a.endpoint = "127.0.0.1:9";
       })},
      {{"--user", "root", "--password=pw", "-e127.0.0.1:9"}, with([](ClientArgs& a) {
         a.user = "root";
         a.password = "pw";
         a.endpoint = "127.0.0.1:9";
       })},
      {{"-p=-x", "--user="}, with([](ClientArgs& a) {
         a.password = "-x";
         a.user = "";
       })},
      {{"-p-x", "--user", ""}, with([](ClientArgs& a) {
         a.password = "-x";
         a.user = "";
       })},
      {{"--password=--x=y"}, with([](ClientArgs& a) { a.password = "--x=y"; })},
      {{"--user", " spaced "}, with([](ClientArgs& a) { a.user = " spaced "; })},
      {{"--connect-timeout", "4294967295", "--graph-id", "0"}, with([](ClientArgs& a) {
         // 4294967295 is the largest value the unsigned 32-bit options accept; leading zeros, as
         // in "007" below, still read as plain decimal.
         a.connect_timeout = 4294967295u;
         a.graph_id = 0u;
       })},
      {{"--graph-id=007"}, with([](ClientArgs& a) { a.graph_id = 7u; })},
      {{"--batch-size", "0"}, with([](ClientArgs& a) { a.batch_size = 0; })},
      {{"--batch-size=-5"}, with([](ClientArgs& a) { a.batch_size = -5; })},
      {{"--batch-size=-9223372036854775808"},
       with([](ClientArgs& a) { a.batch_size = INT64_MIN; })},
      {{"--batch-size", "9223372036854775807"},
       with([](ClientArgs& a) { a.batch_size = INT64_MAX; })},
      {{"-q", "a;b", "-f", "x.txt"}, with([](ClientArgs& a) {
         a.query_input = "a;b";
         a.file = "x.txt";
       })},
      {{"--query-input", "", "--file=", "--config-path", ""}, with([](ClientArgs& a) {
         a.query_input = "";
         a.file = "";
         a.config_path = "";
       })},
      {{"--graph-name", "g", "--no-auth", "-v"}, with([](ClientArgs& a) {
         a.graph_name = "g";
         a.no_auth = true;
         a.version = true;
       })},
      {{"-q", "\xc3\xa9;\xef\xbb\xbf"},
       with([](ClientArgs& a) { a.query_input = "\xc3\xa9;\xef\xbb\xbf"; })},
      {{"--version"}, with([](ClientArgs& a) { a.version = true; })},
      // Clustered short flags; the first value option takes the rest or the next token.
      {{"-vq", "x"}, with([](ClientArgs& a) {
         a.version = true;
         a.query_input = "x";
       })},
      {{"-vqx;"}, with([](ClientArgs& a) {
         a.version = true;
         a.query_input = "x;";
       })},
      {{"-vu=root"}, with([](ClientArgs& a) {
         a.version = true;
         a.user = "root";
       })},
      {{"-uv"}, with([](ClientArgs& a) { a.user = "v"; })},
      {{"--"}, ClientArgs{}},
      {{"-v", "--"}, with([](ClientArgs& a) { a.version = true; })},
  };
  // ASSERT ends the test at the first outcome that is not ClientArgs, so std::get never meets the
  // wrong alternative; printing the tokens names the failing case.
  for (const AcceptedCase& accepted : cases) {
    ArgsOutcome outcome = parse(accepted.tokens);
    ASSERT_TRUE(std::holds_alternative<ClientArgs>(outcome))
        << "rejected: " << testing::PrintToString(accepted.tokens);
    EXPECT_EQ(std::get<ClientArgs>(outcome), accepted.expected)
        << testing::PrintToString(accepted.tokens);
  }
}

TEST(StartupArgs, RejectedCommandLines) {
  // Each line is refused for one reason: an unknown, abbreviated or wrongly cased option, a bare
  // word, a missing value, a dash-led token where a value is due, a number out of range or not
  // plain decimal, an option given twice, a value on a flag, bytes that are not UTF-8, or any
  // token after "--".
  const std::vector<std::vector<std::string_view>> cases = {
      {"--bogus"},
      {"-x"},
      {"-V"},
      {"word"},
      {"-"},
      {"-u", "root", "extra"},
      {"--user"},
      {"-u"},
      {"--user", "--password", "x"},
      {"--batch-size", "-5"},
      {"--password", "-x"},
      {"--user", "-"},
      {"--graph-id", "4294967296"},
      {"--connect-timeout", "-1"},
      {"--connect-timeout=-0"},
      {"--batch-size", "1.5"},
      {"--batch-size", "9223372036854775808"},
      {"--batch-size=-9223372036854775809"},
      {"--batch-size", "+5"},
      {"--graph-id", "0x10"},
      {"--graph-id", ""},
      {"--graph-id", " 1"},
      {"--graph-id", "1 "},
      {"--batch-size=-"},
      {"--user", "a", "--user", "a"},
      {"-u", "a", "--user=b"},
      {"--no-auth", "--no-auth"},
      {"-v", "--version"},
      {"--no-auth=true"},
      {"-vq"},
      {"--help=1"},
      {"--User", "a"},
      {"--use", "a"},
      {"-v", "word"},
      {"-q", "\xff"},
      {"--user=\xc3"},
      {"-\xc3\xa9"},
      {"\xff"},
      {"--\xff"},
      {"--graph-id", "\xff"},
      {"-vv"},
      {"-vx"},
      {"-v=1"},
      {"-vq", "-u"},
      {"--", "-v"},
      {"--", "word"},
      {"--", "--"},
      {"-u", "--", "x"},
  };
  for (const auto& tokens : cases) {
    ArgsOutcome outcome = parse(tokens);
    ASSERT_TRUE(std::holds_alternative<ArgsRejected>(outcome))
        << "accepted: " << testing::PrintToString(tokens);
    const ArgsRejected& rejected = std::get<ArgsRejected>(outcome);
    EXPECT_FALSE(rejected.message.empty());
    // Even for input such as "\xff", the message must itself be valid UTF-8.
    EXPECT_TRUE(is_valid_utf8(rejected.message)) << rejected.message;
    EXPECT_NE(rejected.usage.find("velmoran-client"), std::string::npos);
  }
}

TEST(StartupArgs, HelpListsEveryOption) {
  for (std::string_view flag : {"-h", "--help"}) {
    // Help still comes back after a valid "-u root". The text is searched for each long option, a
    // description phrase and a value placeholder.
    ArgsOutcome outcome = parse({"-u", "root", flag});
    ASSERT_TRUE(std::holds_alternative<ArgsHelp>(outcome)) << flag;
    const std::string& text = std::get<ArgsHelp>(outcome).text;
    for (std::string_view name :
         {"--user", "--password", "--endpoint", "--batch-size", "--connect-timeout",
          "--config-path", "--graph-id", "--graph-name", "--query-input", "--file", "--no-auth",
          "--version", "--help", "Login User Name", "<BATCH_SIZE>", "in seconds"}) {
      // Each one stands apart, however long the names before it are.
      EXPECT_NE(text.find(std::string(1, ' ').append(name)), std::string::npos) << name;
    }
  }
}

TEST(StartupArgs, ClusteredFlagsAndTheEndOfOptionsAreNamedInTheirRejections) {
  struct Case {
    std::vector<std::string_view> tokens;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-vv"}, "error: the argument '-v' cannot be used multiple times\n"},
      {{"-vx"}, "error: unexpected argument '-x' found\n"},
      {{"-v=1"}, "error: unexpected value for '-v': the flag takes no value\n"},
      {{"-vq"}, "error: a value is required for '-q <QUERY_INPUT>' but none was supplied\n"},
      {{"--", "-v"}, "error: unexpected argument '-v' found\n"},
  };
  for (const Case& c : cases) {
    ArgsOutcome outcome = parse(c.tokens);
    ASSERT_TRUE(std::holds_alternative<ArgsRejected>(outcome)) << testing::PrintToString(c.tokens);
    EXPECT_EQ(std::get<ArgsRejected>(outcome).message, c.message);
  }
  // A help flag inside a cluster still yields help.
  EXPECT_TRUE(std::holds_alternative<ArgsHelp>(parse({"-vh"})));
}

TEST(StartupArgs, FirstProblemFromTheLeftWins) {
  // Reading left to right, an unknown option before --help is rejected, while --help before it
  // returns help.
  EXPECT_TRUE(std::holds_alternative<ArgsRejected>(parse({"--bogus", "--help"})));
  EXPECT_TRUE(std::holds_alternative<ArgsHelp>(parse({"--help", "--bogus"})));
}

}  // namespace
}  // namespace velmoran
