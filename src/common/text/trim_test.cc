#include "common/text/trim.h"

#include <gtest/gtest.h>

namespace velmoran {
namespace {

struct TrimCase {
  std::string_view input;
  std::string_view expected;
};

TEST(TrimTest, RemovesUnicodeWhiteSpaceAtBothEnds) {
  const TrimCase cases[] = {
      {"", ""},
      {"a", "a"},
      {" \t\r\n\v\f a b \t", "a b"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},              // no-break and ideographic space
      {"\xC2\x85x\xE2\x80\xA8\xE2\x80\xA9", "x"},  // NEL, line and paragraph separators
      {" \xE2\x80\x83 ", ""},                      // em space only
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},  // zero width space is none
      {"\xE6\x97\xA5 ", "\xE6\x97\xA5"},
      {" a\xE3\x80", "a\xE3\x80"},  // a truncated space is no space
      {"\x80 ", "\x80"},
  };
  for (const TrimCase& c : cases) EXPECT_EQ(trim_white_space(c.input), c.expected) << c.input;
}

TEST(TrimTest, TrailingOnlyKeepsTheLeadingWhiteSpace) {
  const TrimCase cases[] = {
      {"", ""},
      {" \t\n", ""},
      {" a b \n\xE3\x80\x80", " a b"},
      {"\xC2\xA0x\xC2\x85", "\xC2\xA0x"},
      {"x\xE2\x80\x8B ", "x\xE2\x80\x8B"},  // zero width space is none
      {" a\xE3\x80 ", " a\xE3\x80"},        // a truncated space is no space
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(trim_trailing_white_space(c.input), c.expected) << c.input;
  }
}

TEST(TrimTest, WhiteSpaceProperty) {
  EXPECT_TRUE(is_unicode_white_space(U' '));
  EXPECT_TRUE(is_unicode_white_space(U'\u2028'));
  EXPECT_TRUE(is_unicode_white_space(U'\u00a0'));
  EXPECT_FALSE(is_unicode_white_space(U'\u200b'));
  EXPECT_FALSE(is_unicode_white_space(U'x'));
}

}  // namespace
}  // namespace velmoran
