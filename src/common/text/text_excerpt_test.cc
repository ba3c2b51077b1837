/*
 * Checks that excerpts quote short texts whole, cut longer ones with a byte count, never split a
 * UTF-8 character, and stay small for a huge input.
 */
#include "common/text/text_excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

// A writer that only adds quotes, so the expected strings show exactly the bytes excerpt_size
// chose.
void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

std::string excerpt(std::string_view text, std::size_t limit) {
  std::string out;
  append_excerpt(out, text, append_quoted, limit);
  return out;
}

TEST(TextExcerpt, ATextWithinTheLimitIsQuotedWhole) {
  EXPECT_EQ(excerpt("", 4), "\"\"");
  EXPECT_EQ(excerpt("abcd", 4), "\"abcd\"");
  const std::string longest(kExcerptBytes, 'x');
  std::string out;
  append_excerpt(out, longest, append_quoted);
  EXPECT_EQ(out, "\"" + longest + "\"");
}

TEST(TextExcerpt, ALongerTextShowsItsFirstBytesAMarkAndItsLength) {
  EXPECT_EQ(excerpt("abcde", 4), "\"abcd\"… (5 bytes)");
  const std::string past(kExcerptBytes + 1, 'x');
  std::string out;
  append_excerpt(out, past, append_quoted);
  EXPECT_EQ(out, "\"" + std::string(kExcerptBytes, 'x') + "\"… (1025 bytes)");
}

TEST(TextExcerpt, ACutNeverSplitsACharacter) {
  // "aé€😀": 1, 2, 3 and 4 bytes.
  const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  // kShown[limit] is the cut for each limit from 0 to 10. Limit 9 lands inside the four-byte
  // character and goes back three bytes, to 6.
  constexpr std::size_t kShown[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10};
  for (std::size_t limit = 0; limit <= text.size(); ++limit) {
    EXPECT_EQ(excerpt_size(text, limit), kShown[limit]) << limit;
  }
}

TEST(TextExcerpt, AHugeTextCostsOnlyItsExcerpt) {
  // 64 MiB is 67108864 bytes, yet the output holds only the 1024-byte excerpt, two quotes and the
  // mark.
  const std::string huge(std::size_t{64} << 20, '7');
  std::string out;
  append_excerpt(out, huge, append_quoted);
  EXPECT_EQ(out.size(), kExcerptBytes + 2 + std::string("… (67108864 bytes)").size());
}

}  // namespace
}  // namespace velmoran
