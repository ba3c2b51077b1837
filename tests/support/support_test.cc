/*
 * Checks the shared test helpers: how hex_bytes reads fixture text and which fixtures it refuses,
 * the single-change mutation helpers and the full list byte_mutations makes, and that TempDir
 * removes its folder with the files in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/bytes_test_util.h"
#include "support/temp_dir_test_util.h"

namespace velmoran::testing {
namespace {

TEST(HexBytes, ReadsHexQuotedTextAndComments) {
  // The text after '#' is skipped up to the line end, quoted words and hex included, and digits
  // are read in either case, so the result is 10 bytes: 81, a5, the five letters, 05, 0a, 0b.
  EXPECT_EQ(hex_bytes(R"(81 a5 "Int64" 05  # a comment "ignored" ff
                         0A0b)"),
            std::string("\x81\xa5Int64\x05\x0a\x0b", 10));
  EXPECT_EQ(hex_bytes(R"("a\"b\\c")"), "a\"b\\c");
  EXPECT_EQ(hex_bytes(""), "");
}

TEST(HexBytes, RefusesMalformedFixtures) {
  // In order: a lone digit, a byte left unfinished, a byte split by a space, letters that are not
  // hex, an unclosed quote, an escape other than \" and \\, and a dash between bytes.
  for (const char* bad : {"8", "81 a", "a 1", "zz", "\"open", "\"\\n\"", "81-02"})
    EXPECT_THROW(hex_bytes(bad), std::invalid_argument) << bad;
}

TEST(Mutations, ChangeOneGoodInput) {
  const std::string good = hex_bytes("00 01 02 03");
  // Without a mask every bit flips, so 01 becomes fe; with mask 0x80, 03 becomes 83.
  EXPECT_EQ(flip_byte(good, 1), hex_bytes("00 fe 02 03"));
  EXPECT_EQ(flip_byte(good, 3, 0x80), hex_bytes("00 01 02 83"));
  EXPECT_EQ(truncated(good, 2), hex_bytes("00 01"));
  EXPECT_EQ(overwritten(good, 2, hex_bytes("aa bb")), hex_bytes("00 01 aa bb"));
  // Offset 0, two bytes, low byte first; the next line writes three bytes from offset 1, high byte
  // first.
  EXPECT_EQ(patched_le(good, 0, 2, 0x1234), hex_bytes("34 12 02 03"));
  EXPECT_EQ(patched_be(good, 1, 3, 0x0a0b0c), hex_bytes("00 0a 0b 0c"));
  EXPECT_THROW(flip_byte(good, 4), std::out_of_range);
  EXPECT_THROW(truncated(good, 5), std::out_of_range);
  EXPECT_THROW(patched_le(good, 3, 2, 0), std::out_of_range);
}

TEST(Mutations, ByteMutationsTruncateThenFlipEachByte) {
  // Truncations come first (lengths 0 and 1), then each byte in turn under the masks 01, 08, 80
  // and ff: f0 gives f1, f8, 70, 0f.
  const std::vector<std::string> mutations = byte_mutations(hex_bytes("f0 0f"));
  EXPECT_EQ(mutations,
            (std::vector<std::string>{"", hex_bytes("f0"),  // truncations
                                      hex_bytes("f1 0f"), hex_bytes("f8 0f"), hex_bytes("70 0f"),
                                      hex_bytes("0f 0f"), hex_bytes("f0 0e"), hex_bytes("f0 07"),
                                      hex_bytes("f0 8f"), hex_bytes("f0 f0")}));
}

TEST(TempDir, IsRemovedWithItsContents) {
  std::filesystem::path kept;
  {
    TempDir dir;
    kept = dir.path();
    std::ofstream(dir.file("a.txt")) << "x";
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("a.txt")));
  }
  // Leaving the scope ran the destructor, which removed the folder and a.txt inside it.
  EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace velmoran::testing
