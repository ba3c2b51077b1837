#include "main/shell_entry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmoran {
namespace {

using testing::ElementsAre;

TEST(ShellEntry, Prompt) {
  EXPECT_EQ(shell_prompt("root", 4294967295u), "root@velmoran [4294967295]> ");
}

TEST(ShellEntry, Completeness) {
  struct Case {
    std::string_view buffer;
    bool complete;
  };
  const Case cases[] = {
      {"", false},
      {"\n", false},
      {"\n   \t", false},
      {"\nmatch (n)", false},
      {"\nmatch (n)\nreturn n;", true},
      {"\na; \u3000", true},
      {"\nquit", true},
      {"\n\n  quit \t", true},
      {"\nQUIT", false},
      {"\nquit;", true},
      {"\nx\nquit", false},
      {";", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_entry_complete(c.buffer), c.complete) << testing::PrintToString(c.buffer);
  }
}

TEST(ShellEntry, SplitAtSemicolonAndLineFeed) {
  EXPECT_THAT(split_entry("match (n)\nreturn n;"), ElementsAre("match (n)\nreturn n;"));
  EXPECT_THAT(split_entry("a;\nb;\n;\n c;"), ElementsAre("a", "b", "", " c;"));
  EXPECT_THAT(split_entry("a; b;"), ElementsAre("a; b;"));
  EXPECT_THAT(split_entry("a;\n"), ElementsAre("a", ""));
}

TEST(ShellEntry, ReconnectionOnTheDisplayText) {
  struct Case {
    ErrorCode error;
    Reconnection expected;
  };
  const Case cases[] = {
      {ErrorCode::UnknownError("gRPC: Session not found. (id 5)"), Reconnection::RetryOnce},
      {ErrorCode::UnknownError("The current session has been killed. Session not found."),
       Reconnection::RetryOnce},
      {ErrorCode::UnknownError("x: The current session has been killed."), Reconnection::LoginOnly},
      {ErrorCode::UnknownError("session not found."), Reconnection::None},
      {ErrorCode::UnknownError("Session not found, id 5"), Reconnection::None},
      // The display text of a kind counts, not only the message.
      {ErrorCode::UnknownError("Session not found"), Reconnection::RetryOnce},
      {ErrorCode::SessionNotFound("5"), Reconnection::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reconnection_for(c.error), c.expected) << error_code_to_string(c.error);
  }
}

}  // namespace
}  // namespace velmoran
