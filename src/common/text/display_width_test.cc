#include "common/text/display_width.h"

#include <gtest/gtest.h>

namespace velmoran {
namespace {

struct WidthCase {
  std::string_view text;
  std::size_t width;
};

TEST(DisplayWidthTest, CountsTerminalColumns) {
  const WidthCase cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4},  // wide
      {"\xEF\xBC\xA1", 2},              // fullwidth A
      {"\xF0\x9F\x98\x80", 2},          // emoji, wide
      {"e\xCC\x81", 1},                 // combining mark (Mn)
      {"\xE3\x81\x8B\xE3\x82\x99", 2},  // kana with a combining voiced mark (Mn, wide)
      {"\xE2\x83\x9D", 0},              // enclosing mark (Me)
      {"a\xE2\x80\x8B"
       "b",
       2},                          // zero width space (Cf)
      {"\t\x1b", 0},                // controls
      {"\xCE\xB1\xE2\x94\x80", 2},  // ambiguous width counts 1
      {"\xEF\xBD\xB1", 1},          // halfwidth katakana
      {"\xEE\x80\x80", 1},          // private use
  };
  for (const WidthCase& c : cases) EXPECT_EQ(display_width(c.text), c.width) << c.text;
}

}  // namespace
}  // namespace velmoran
