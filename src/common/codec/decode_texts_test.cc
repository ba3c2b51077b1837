/*
 * Checks the excerpt rules of the two failure texts that quote input: the boundary at
 * kExcerptBytes, the form of a cut text, and that escaping stays bounded however large the input
 * is.
 */
#include "common/codec/decode_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/text/text_excerpt.h"

namespace velmoran {
namespace {

TEST(DecodeTexts, AFoundStringIsQuotedWholeUpToTheExcerpt) {
  EXPECT_EQ(string_found_text("abc"), "string \"abc\"");
  EXPECT_EQ(string_found_text("a\"b\n"), "string \"a\\\"b\\n\"");
  const std::string within(kExcerptBytes, 'x');
  EXPECT_EQ(string_found_text(within), "string \"" + within + "\"");
}

// kExcerptBytes + 1 bytes give the first kExcerptBytes bytes, then the total length after the
// closing quote. The expected 1025 ties this test to an excerpt of 1024 bytes.
TEST(DecodeTexts, ALongerFoundStringShowsItsFirstBytesAndItsLength) {
  const std::string past(kExcerptBytes + 1, 'x');
  EXPECT_EQ(string_found_text(past),
            "string \"" + std::string(kExcerptBytes, 'x') + "\"… (1025 bytes)");
  // Escapes of the excerpt only: a text of 64 MiB of control characters gives a few KiB.
  const std::string huge(std::size_t{64} << 20, '\x01');
  // The result stays under 8 KiB whatever each control byte escapes to, as only the excerpt is
  // escaped.
  EXPECT_LT(string_found_text(huge).size(), std::size_t{8} << 10);
}

TEST(DecodeTexts, AnUnknownVariantNameIsQuotedByAnExcerpt) {
  constexpr std::string_view kNames[] = {"Inline", "Locator"};
  EXPECT_EQ(unknown_variant_text("Other", kNames),
            "unknown variant `Other`, expected `Inline` or `Locator`");
  const std::string within(kExcerptBytes, 'n');
  EXPECT_EQ(unknown_variant_text(within, kNames),
            "unknown variant `" + within + "`, expected `Inline` or `Locator`");
  const std::string past(kExcerptBytes + 1, 'n');
  EXPECT_EQ(unknown_variant_text(past, kNames),
            "unknown variant `" + within + "`… (1025 bytes), expected `Inline` or `Locator`");
}

}  // namespace
}  // namespace velmoran
