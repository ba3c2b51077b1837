#include "common/client_lib/output_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmoran {
namespace {

// A line feed ends only a line that the writes after the mark left open.
TEST(OutputSink, EndsOnlyTheLineTheWritesSinceTheMarkLeftOpen) {
  struct Case {
    std::string before;               // written before the mark
    std::vector<std::string> writes;  // after it
    std::string out;                  // once the line is ended
  };
  const std::vector<Case> cases = {
      {"", {}, ""},
      {"prompt> ", {}, "prompt> "},
      {"prompt> ", {""}, "prompt> "},
      {"prompt> ", {"+---+\n"}, "prompt> +---+\n"},
      {"prompt> ", {"+---+\n| a", ""}, "prompt> +---+\n| a\n"},
      {"", {"+---+\n| a", "bc |\n"}, "+---+\n| abc |\n"},
      {"", {"+---+\n", "| abc"}, "+---+\n| abc\n"},
      {"line\n", {"| abc"}, "line\n| abc\n"},
  };
  for (const Case& c : cases) {
    std::string buffer;
    const OutputSink out(buffer);
    ASSERT_TRUE(out.write(c.before).ok());
    const std::uint64_t mark = out.written();
    EXPECT_EQ(mark, c.before.size());
    // Copies share where the output stands.
    const OutputSink copy = out;
    for (const std::string& text : c.writes) ASSERT_TRUE(copy.write(text).ok());
    EXPECT_TRUE(out.end_line_open_since(mark).ok());
    EXPECT_EQ(buffer, c.out) << c.before;
    // Once ended, the line is not ended again.
    EXPECT_TRUE(out.end_line_open_since(mark).ok());
    EXPECT_EQ(buffer, c.out) << c.before;
  }
}

TEST(OutputSink, TheStandardOutputKnowsWhereItStands) {
  ::testing::internal::CaptureStdout();
  const OutputSink out;
  const std::uint64_t mark = out.written();
  ASSERT_TRUE(out.write("| a").ok());
  EXPECT_EQ(out.written(), mark + 3);
  EXPECT_TRUE(out.end_line_open_since(mark).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "| a\n");
}

}  // namespace
}  // namespace velmoran
