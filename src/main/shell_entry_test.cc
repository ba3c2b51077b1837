#include "main/shell_entry.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/allocation_cap_test_util.h"
#include "support/temp_dir_test_util.h"

namespace velmoran {
namespace {

using ::testing::ElementsAre;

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
    EXPECT_EQ(is_entry_complete(c.buffer), c.complete) << ::testing::PrintToString(c.buffer);
  }
}

// The result of read_shell_entry on an editor that reads `path` plainly, as it reads a pipe.
Result<std::string, ReadError> entry_read_from(const std::filesystem::path& path) {
  const int input = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(input, 0);
  LineEditor editor = LineEditor::on_descriptors(input, STDOUT_FILENO, "xterm");
  Result<std::string, ReadError> entry = read_shell_entry(editor);
  close(input);
  return entry;
}

TEST(ShellEntry, LinesThatTogetherOutgrowTheMemoryLeftFailTheRead) {
  const ::velmoran::testing::TempDir temp;
  // Each line fits under the cap, the three of them together do not.
  const std::string line(::velmoran::testing::kAllocationCapBytes * 3 / 8, 'm');
  const std::filesystem::path path = temp.write("lines", line + "\n" + line + "\n" + line + ";\n");
  const Result<std::string, ReadError> whole = entry_read_from(path);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole->size(), 3 * line.size() + 3);
  const ::velmoran::testing::AllocationCap cap(::velmoran::testing::kAllocationCapBytes);
  const Result<std::string, ReadError> capped = entry_read_from(path);
  ASSERT_FALSE(capped.ok());
  EXPECT_EQ(capped.error(), memory_read_error());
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
