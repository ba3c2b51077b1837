/*
 * Tests the debug escape: which characters are escaped and how, that the quoted forms add the
 * quotes and the Some and None around them, and that a bounded escape stops within one character's
 * escape past its stop while reporting how many input bytes it read.
 */
#include "common/text/debug_escape.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/stopped_text_test_util.h"

namespace velmoran {
namespace {

struct EscapeCase {
  std::string_view input;
  std::string_view expected;  // without the quotes
};

TEST(DebugEscapeTest, EscapesAsTheDebugFormWants) {
  // Each case pairs raw UTF-8 input with its escaped form. Printable non-ASCII text and
  // private-use characters pass unchanged, while the no-break and ideographic spaces, separators,
  // format characters and combining marks are escaped.
  const EscapeCase cases[] = {
      {"", ""},
      {"plain text, 'quoted'", "plain text, 'quoted'"},
      {"\"\\", "\\\"\\\\"},
      {"\n\r\t", "\\n\\r\\t"},
      {std::string_view("\0", 1), "\\0"},
      {"\x01\x1f\x7f", "\\u{1}\\u{1f}\\u{7f}"},            // other controls
      {"\xC2\x85", "\\u{85}"},                             // C1 control
      {"\xC2\xA0", "\\u{a0}"},                             // no-break space (Zs)
      {"\xE3\x80\x80", "\\u{3000}"},                       // ideographic space (Zs)
      {"\xE2\x80\xA8\xE2\x80\xA9", "\\u{2028}\\u{2029}"},  // line and paragraph separators
      {"\xE2\x80\x8B\xC2\xAD", "\\u{200b}\\u{ad}"},        // format characters
      {"\xCD\xB8", "\\u{378}"},                            // unassigned
      {"e\xCC\x81", "e\\u{301}"},                          // combining acute accent
      {"\xE2\x80\x8D", "\\u{200d}"},                       // zero width joiner
      {"\xEF\xB8\x8F", "\\u{fe0f}"},                       // variation selector
      {"\xE2\x83\x9D", "\\u{20dd}"},                       // enclosing mark
      {"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
      {"\xEE\x80\x80", "\xEE\x80\x80"},  // private use stays
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},  // invalid bytes show as U+FFFD
  };
  for (const EscapeCase& c : cases) {
    std::string out;
    append_debug_escaped(out, c.input);
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

TEST(DebugEscapeTest, QuotedAddsTheQuotes) {
  EXPECT_EQ(debug_quoted(""), "\"\"");
  EXPECT_EQ(debug_quoted("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\"");
  std::string out = "x=";
  append_debug_quoted(out, "y");
  EXPECT_EQ(out, "x=\"y\"");
  // nullopt appends None, and a present text appends Some with its quoted escape, each straight
  // after what out already holds.
  append_debug_optional_quoted(out, std::nullopt);
  append_debug_optional_quoted(out, "\n");
  EXPECT_EQ(out, "x=\"y\"NoneSome(\"\\n\")");
}

// A text escaped up to a stop stops within one character's escape past it.
TEST(DebugEscapeTest, StopsWithinOneEscapePastItsStop) {
  using testing::repeated;
  // The last number of each case matches the length of the widest single escape its text holds:
  // six for a control, ten for the unassigned character, one for plain text and three for a
  // repair. The two zero cases write no escape past the stop.
  const testing::StopCase cases[] = {
      {"a control, six bytes a byte", repeated("\x7f", 100), 50, 6},
      {"an unassigned character, ten bytes for four", repeated("\xF4\x8F\xBF\xBF", 20), 33, 10},
      {"plain text", repeated("plain", 20), 30, 1},
      {"invalid bytes, three for one", repeated("a\xFF", 50), 40, 3},
      {"a quote and a backslash, two bytes for one", repeated("\"\\", 40), 21, 2},
      {"a whole escape within the stop", repeated("\x7f", 3), 23, 0},
      {"a text already past its stop", repeated("\x7f", 10), 3, 0},
  };
  testing::expect_stops_within(cases,
                               [](std::string& out, std::string_view text, std::size_t stop) {
                                 return append_debug_escaped(out, text, stop);
                               });
  // Worked stop: the quote makes out 1 byte long; the first escape takes it to 7, and the second,
  // still started at 7 ≤ 10, takes it to 13, past the stop, so 2 input bytes are reported read.
  std::string escaped = "\"";
  EXPECT_EQ(append_debug_escaped(escaped, repeated("\x7f", 100), 10), 2u);
  EXPECT_EQ(escaped, "\"\\u{7f}\\u{7f}");
}

}  // namespace
}  // namespace velmoran
