#include "main/shell_entry.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/client_lib/batch_memory.h"
#include "common/error/error_into.h"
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
      // Only the ends are looked at: what lies before them must still count.
      {"\n\n \n\tquit", true},
      {"\nquit\n\n \n", true},
      {"\na;\n\n  \n", true},
      {"\n\u3000\n\u2028quit\u00a0", true},
      {"\n\u0085quit\u205f\u1680", true},
      {"\n\u200bquit", false},  // the zero width space is no white space
      {"\nx;\u200b", false},
      {"\nquit\nquit", false},
      {"\n;quit", false},
      {"\nquit ;", true},
      {"\n\u3000", false},
      {"quit", true},
      {"\n\xe2\x80quit", false},  // a truncated character is no white space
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

// Blank lines neither complete an entry nor hide what completes it; the entry is trimmed.
TEST(ShellEntry, ReadsLinesUntilTheyMakeAnEntry) {
  struct Case {
    std::string_view input;
    std::string_view entry;
  };
  const Case cases[] = {
      {"\n \n\t\nquit\nnext;\n", "quit"},
      {"x\n\n \nquit\n;\n", "x\n\n \nquit\n;"},
      {"\u3000\nmatch (n)\n\n return n; \n", "match (n)\n\n return n;"},
  };
  const ::velmoran::testing::TempDir temp;
  for (const Case& c : cases) {
    const Result<std::string, ReadError> entry = entry_read_from(temp.write("lines", c.input));
    ASSERT_TRUE(entry.ok()) << ::testing::PrintToString(c.input);
    EXPECT_EQ(*entry, c.entry);
  }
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

// Line by line, the entry is complete exactly when its buffer is, blank lines or not.
TEST(ShellEntry, AddingLinesCompletesAsTheWholeBufferWould) {
  struct Case {
    std::vector<std::string_view> lines;
    std::size_t complete_at;  // the number of lines that complete the entry, 0 for none
  };
  const Case cases[] = {
      {{"", " ", "\t", "quit"}, 4},
      {{"", "x", "", " ", "quit"}, 0},
      {{"match (n)", "", "\u3000", "return n;"}, 4},
      {{"a ;\u3000 "}, 1},
      {{"a", "", ";"}, 3},
      {{"\u2028", "\u00a0quit\u0085"}, 2},
      {{"\u0085", "\u200bquit", " ", "\t"}, 0},
      {{"quit;"}, 1},
  };
  for (const Case& c : cases) {
    std::string buffer;
    std::string joined;
    std::size_t complete_at = 0;
    for (std::size_t i = 0; i < c.lines.size() && complete_at == 0; ++i) {
      const bool complete = add_entry_line(buffer, c.lines[i]);
      joined += '\n';
      joined += c.lines[i];
      EXPECT_EQ(buffer, joined);
      EXPECT_EQ(complete, is_entry_complete(buffer)) << ::testing::PrintToString(buffer);
      if (complete) complete_at = i + 1;
    }
    EXPECT_EQ(complete_at, c.complete_at) << ::testing::PrintToString(joined);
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

// Whether the query told a failure is the query's word, whatever the kind of the code: a told
// failure gets no line of the shell's, and one not told gets its line even where its kind is
// one a status makes.
TEST(ShellEntry, TheShellTellsAFailureOnlyWhenTheQueryHasNot) {
  struct Case {
    ErrorCode error;
    std::string text;  // when the query has not told it
  };
  const Case cases[] = {
      {batch_memory_error(),
       "Error: MemoryQuotaExceeded(\"not enough memory for the result batch\")\n"},
      {ErrorCode::DastrinError("the data does not start with the Arrow file magic"),
       "Error: DastrinError(\"the data does not start with the Arrow file magic\")\n"},
      {ErrorCode::ComputeError("cell \"x\""), "Error: ComputeError(\"cell \\\"x\\\"\")\n"},
      {ErrorCode::UnknownError(), "Error: UnknownError(\"\")\n"},
      {error_code_from_status(GrpcStatus{13, "boom"}),
       "Error: GrpcStatusError(\"Code = 13, message = boom\")\n"},
      {error_code_from_status(GrpcStatus{2, "SCHEMA_NOT_FOUND: graph g1"}),
       "Error: SchemaNotFound(\"graph g1\")\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statement_failure_text(StatementFailure(c.error)), c.text);
    EXPECT_EQ(statement_failure_text(StatementFailure(c.error, /*was_told=*/true)), "") << c.text;
  }
}

}  // namespace
}  // namespace velmoran
