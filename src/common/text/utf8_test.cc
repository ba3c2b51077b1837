/*
 * Checks that valid text passes the lossy repair unchanged, that each invalid sequence becomes one
 * U+FFFD per maximal subpart, that the valid prefix ends at the first bad or cut-off sequence,
 * that a bounded repair stops within one character of its stop, and that decoding and encoding
 * agree for every sequence length.
 */
#include "common/text/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "support/stopped_text_test_util.h"

namespace velmoran {
namespace {

using namespace std::string_view_literals;

struct LossyCase {
  std::string_view input;
  std::string expected;
};

// The UTF-8 encoding of U+FFFD, which each invalid subpart turns into.
const std::string_view kReplacement = "\xEF\xBF\xBD";

TEST(Utf8Test, ValidTextStaysAsItIs) {
  // The sv literal keeps the embedded zero byte, so the last text checks that NUL is valid ASCII.
  const std::string_view texts[] = {"",
                                    "plain",
                                    "\xC3\xA9t\xC3\xA9",
                                    "\xE6\x97\xA5\xE6\x9C\xAC",
                                    "\xF0\x9F\x98\x80",
                                    "\xEF\xBF\xBD",
                                    "\xF4\x8F\xBF\xBF",
                                    "a\0b"sv};
  for (const std::string_view text : texts) {
    EXPECT_TRUE(is_valid_utf8(text)) << text;
    EXPECT_EQ(utf8_lossy(text), text);
  }
}

TEST(Utf8Test, InvalidSequencesAreReplacedByMaximalSubpart) {
  const std::string r(kReplacement);
  // Three bytes after E0 give three replacements: 80 may not follow E0, so E0 is replaced alone
  // and each stray continuation byte after it too; the cut-off F0 9F 98 gives one, as all three
  // bytes form a single subpart.
  const LossyCase cases[] = {
      {"\xFF", r},
      {"\x80x", r + "x"},
      {"\xC0\x80", r + r},                  // overlong NUL: C0 never leads
      {"\xE0\x80\x80", r + r + r},          // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xF0\x9F\x98", r},                  // truncated at the end: one replacement
      {"\xF0\x9F\x98x", r + "x"},           // cut short before an ASCII byte
      {"\xE2\x82", r},
      {"a\xC3", "a" + r},
  };
  for (const LossyCase& c : cases) {
    EXPECT_FALSE(is_valid_utf8(c.input));
    EXPECT_EQ(utf8_lossy(c.input), c.expected);
  }
}

TEST(Utf8Test, TheValidPrefixEndsBeforeTheFirstInvalidOrCutSequence) {
  // For the text with FF at index 10, the eight-byte loop skips abcdefgh, the six bytes left are
  // too few for a word, the byte loop skips i and j, and decoding FF fails, giving 10.
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", 0},
      {"plain text, all of it", 21},
      {"\xC3\xA9t\xC3\xA9", 5},
      {"abcdefghij\xFFxyz", 10},        // past the ASCII run of eight at a time
      {"\xC3\xA9\x80", 2},              // a continuation byte of no character
      {"ab\xE6\x97", 2},                // a character cut off by the end
      {"\xE6\x97\xA5\xED\xA0\x80", 3},  // a surrogate after a valid character
  };
  for (const auto& [bytes, prefix] : cases) {
    EXPECT_EQ(valid_utf8_prefix(bytes), prefix) << bytes;
    EXPECT_EQ(is_valid_utf8(bytes), prefix == bytes.size()) << bytes;
  }
}

// Bytes repaired up to a stop stop within one character past it.
TEST(Utf8Test, LossyRepairStopsWithinOneCharacterPastItsStop) {
  using testing::repeated;
  // For the four-byte case with stop 41: after ten characters out holds 40 bytes, not past 41, so
  // an eleventh is appended and the repair stops at 44.
  const testing::StopCase cases[] = {
      {"invalid bytes, three for one", repeated("\xFF", 100), 50, 3},
      {"four-byte characters", repeated("\xF0\x9F\x98\x80", 30), 41, 4},
      {"plain text", repeated("plain text", 10), 60, 1},
      {"a whole repair within the stop", "ab\xFF", 10, 0},
      {"a text already past its stop", "\xFF\xFF", 3, 0},
  };
  testing::expect_stops_within(cases,
                               [](std::string& out, std::string_view bytes, std::size_t stop) {
                                 return append_utf8_lossy(out, bytes, stop);
                               });
}

TEST(Utf8Test, DecodeGivesCodePointAndLength) {
  EXPECT_EQ(decode_utf8("a").code_point, U'a');
  EXPECT_EQ(decode_utf8("\xC3\xA9z").length, 2u);
  EXPECT_EQ(decode_utf8("\xC3\xA9z").code_point, U'\u00e9');
  EXPECT_EQ(decode_utf8("\xF0\x9F\x98\x80").code_point, U'\U0001F600');
  EXPECT_EQ(decode_utf8("\xF0\x9F\x98\x80").length, 4u);
  const DecodedChar truncated = decode_utf8("\xF0\x9F\x98");
  EXPECT_EQ(truncated.code_point, U'\uFFFD');
  EXPECT_EQ(truncated.length, 3u);
  EXPECT_EQ(decode_utf8(std::string_view()).length, 0u);
}

TEST(Utf8Test, AppendEncodesEveryLengthAndReplacesNonCharacters) {
  // The values sit at both edges of each encoded length, from one byte to four.
  for (const char32_t code_point :
       {U'\0', U'\x7f', U'\x80', U'\u07ff', U'\u0800', U'\uffff', U'\U00010000', U'\U0010ffff'}) {
    std::string out;
    append_utf8(out, code_point);
    EXPECT_TRUE(is_valid_utf8(out));
    EXPECT_EQ(decode_utf8(out).code_point, code_point);
    EXPECT_EQ(decode_utf8(out).length, out.size());
  }
  std::string out;
  // 0xD800 is a surrogate and 0x110000 lies above U+10FFFF, so each is written as U+FFFD.
  append_utf8(out, 0xD800);
  append_utf8(out, 0x110000);
  EXPECT_EQ(out, std::string(kReplacement) + std::string(kReplacement));
}

}  // namespace
}  // namespace velmoran
