/*
 * Checks that KeyDecoder turns a raw terminal byte stream into editor keys: control bytes, escape
 * sequences, Alt sent as an Escape prefix or as the meta bit, whole UTF-8 characters, Ctrl-V
 * literals, invalid bytes and bytes held until the input pauses. Most tests go through keys_of,
 * which feeds one byte at a time into a fresh decoder and compares the keys it emits. Only
 * HeldBytesMakeAKeyWhenTheInputPauses drives one decoder by hand, since it alone calls pause.
 */
#include "main/line_editor/line_editor_key_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmoran {
namespace {

using testing::ElementsAre;

// keys_of never calls pause, so a key the decoder still holds after the last byte is not returned.
// A lone "\x1b" or a lone meta byte would therefore give no key here.
std::vector<Key> keys_of(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (char byte : bytes) decoder.feed(byte, keys);
  return keys;
}

// A named key carries empty text, so it matches only keys decoded without text; character keys
// carry their bytes.
Key named(KeyName name) { return Key{name, {}}; }
Key character(std::string text) { return Key{KeyName::Character, std::move(text)}; }

TEST(KeyDecoder, ControlKeys) {
  struct Case {
    std::string bytes;
    KeyName name;
  };
  const std::vector<Case> cases = {
      {"\r", KeyName::Enter},
      {"\n", KeyName::Enter},
      {"\x03", KeyName::Interrupt},
      {"\x04", KeyName::EndOfInput},
      {"\x01", KeyName::Home},
      {"\x05", KeyName::End},
      {"\x02", KeyName::Left},
      {"\x06", KeyName::Right},
      {"\x0b", KeyName::KillToEnd},
      {"\x15", KeyName::KillToStart},
      {"\x17", KeyName::KillSpacedWordBack},
      {"\x7f", KeyName::Backspace},
      {"\x08", KeyName::Backspace},
      {"\x10", KeyName::Up},
      {"\x0e", KeyName::Down},
      {"\x07", KeyName::Abort},
      {"\x0c", KeyName::ClearScreen},
      {"\x12", KeyName::SearchBack},
      {"\x13", KeyName::SearchForward},
      {"\x14", KeyName::Transpose},
      {"\x19", KeyName::Yank},
      {"\x1f", KeyName::Undo},
      {std::string(1, '\0'), KeyName::Ignored},
      {"\x1a", KeyName::Ignored},
  };
  for (const Case& c : cases) {
    // ElementsAre with one element demands exactly one key, so a sequence that also left a stray
    // key behind fails. The printed bytes name the failing case.
    EXPECT_THAT(keys_of(c.bytes), ElementsAre(named(c.name))) << testing::PrintToString(c.bytes);
  }
}

// Each case is a whole sequence that must give one key. A broken sequence (the last four) must
// give only the key that broke it, with no Ignored before it.
TEST(KeyDecoder, EscapeSequencesOfTheUsualTerminals) {
  struct Case {
    std::string bytes;
    KeyName name;
  };
  const std::vector<Case> cases = {
      // xterm and VT100 cursor keys, normal and application mode.
      {"\x1b[A", KeyName::Up},
      {"\x1b[B", KeyName::Down},
      {"\x1b[C", KeyName::Right},
      {"\x1b[D", KeyName::Left},
      {"\x1bOA", KeyName::Up},
      {"\x1bOD", KeyName::Left},
      {"\x1b[H", KeyName::Home},
      {"\x1b[F", KeyName::End},
      {"\x1bOH", KeyName::Home},
      {"\x1bOF", KeyName::End},
      {"\x1bOM", KeyName::Enter},
      // With Ctrl or Alt the arrows go by word; with Shift they do not.
      {"\x1b[1;5C", KeyName::WordRight},
      {"\x1b[1;5D", KeyName::WordLeft},
      {"\x1b[1;3C", KeyName::WordRight},
      {"\x1b[1;3D", KeyName::WordLeft},
      {"\x1b[1;2C", KeyName::Right},
      {"\x1bO5C", KeyName::WordRight},
      {"\x1b[1;5A", KeyName::Up},
      // The editing pad of xterm, VT220 and the linux console.
      {"\x1b[1~", KeyName::Home},
      {"\x1b[7~", KeyName::Home},
      {"\x1b[4~", KeyName::End},
      {"\x1b[8~", KeyName::End},
      {"\x1b[3~", KeyName::Delete},
      {"\x1b[3;5~", KeyName::Delete},
      {"\x1b[2~", KeyName::Ignored},
      {"\x1b[5~", KeyName::Ignored},
      // Alt as an Escape prefix, upper case too.
      {"\x1b"
       "b",
       KeyName::WordLeft},
      {"\x1b"
       "f",
       KeyName::WordRight},
      {"\x1b"
       "B",
       KeyName::WordLeft},
      {"\x1b"
       "d",
       KeyName::KillWordForward},
      {"\x1b\x7f", KeyName::KillWordBack},
      {"\x1b\x08", KeyName::KillWordBack},
      {"\x1by", KeyName::YankRotate},
      {"\x1bu", KeyName::UpcaseWord},
      {"\x1bl", KeyName::DowncaseWord},
      {"\x1b"
       "c",
       KeyName::CapitalizeWord},
      {"\x1b<", KeyName::HistoryFirst},
      {"\x1b>", KeyName::HistoryLast},
      {"\x1bx", KeyName::Ignored},
      // Alt as the meta bit.
      {"\xff", KeyName::KillWordBack},
      {"\x88", KeyName::KillWordBack},
      {"\xf9", KeyName::YankRotate},
      {"\xf5", KeyName::UpcaseWord},
      {"\xbc", KeyName::HistoryFirst},
      {"\xbe", KeyName::HistoryLast},
      // Sequences that are no key of ours are swallowed whole.
      {"\x1b[200~", KeyName::Ignored},
      {"\x1b[Z", KeyName::Ignored},
      {"\x1bOP", KeyName::Ignored},
      {"\x1b[15;2~", KeyName::Ignored},
      {"\x1b[?1;2c", KeyName::Ignored},
      {"\x1b[<0;12;5M", KeyName::Ignored},
      {"\x1b[[A", KeyName::Ignored},
      {"\x1b[[E", KeyName::Ignored},
      // A stray Escape gives way to the key after it.
      {"\x1b\r", KeyName::Enter},
      {"\x1b\x1b[A", KeyName::Up},
      {"\x1b[1\x03", KeyName::Interrupt},
      {"\x1bO\x7f", KeyName::Backspace},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(keys_of(c.bytes), ElementsAre(named(c.name))) << testing::PrintToString(c.bytes);
  }
}

// The second expectation shows that an Escape before a multi-byte character is dropped and the
// character still comes out whole.
TEST(KeyDecoder, CharactersAreGatheredWhole) {
  EXPECT_THAT(keys_of("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\t"),
              ElementsAre(character("a"), character("\xc3\xa9"), character("\xe2\x82\xac"),
                          character("\xf0\x9f\x98\x80"), character("\t")));
  EXPECT_THAT(keys_of("\x1b[Cx\x1b\xc3\xa9"),
              ElementsAre(named(KeyName::Right), character("x"), character("\xc3\xa9")));
}

// The literal key keeps its raw byte as text even for bytes that otherwise name keys, such as
// "\x01" (Home) or "\x7f" (Backspace).
TEST(KeyDecoder, CtrlVTakesTheNextKeyLiterally) {
  EXPECT_THAT(keys_of("\x16\x01\x16\t\x16\x1b\x16\r\x16\x7f\x16x\x16\xc3\xa9"),
              ElementsAre(character("\x01"), character("\t"), character("\x1b"), character("\r"),
                          character("\x7f"), character("x"), character("\xc3\xa9")));
}

// When the byte after an ambiguous meta byte cannot continue a UTF-8 character, the held byte
// becomes its Alt key and the next byte is decoded afresh. For example, 0xe4 is 'd' (0x64) with
// the high bit set, so it gives KillWordForward, and "\xe2\x82\xac" after it stays one character.
TEST(KeyDecoder, MetaBitBeforeAKeyThatContinuesNoCharacter) {
  // 0xe2 is Alt-B with the meta bit and also starts a three-byte character.
  EXPECT_THAT(keys_of("\xe2x"), ElementsAre(named(KeyName::WordLeft), character("x")));
  EXPECT_THAT(keys_of("\xe4\xe2\x82\xac"),
              ElementsAre(named(KeyName::KillWordForward), character("\xe2\x82\xac")));
  EXPECT_THAT(keys_of("\xe2\x1b[D"), ElementsAre(named(KeyName::WordLeft), named(KeyName::Left)));
}

// The same decoder and keys vector are used throughout, so each step starts from what the step
// before left held.
TEST(KeyDecoder, HeldBytesMakeAKeyWhenTheInputPauses) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed('\x1b', keys);
  EXPECT_FALSE(decoder.waits_for_pause(false));
  EXPECT_EQ(decoder.pause(false), std::nullopt);
  // A held Escape is released only when the argument is true; with false, pause gives nothing and
  // the byte stays held.
  ASSERT_TRUE(decoder.waits_for_pause(true));
  EXPECT_EQ(decoder.pause(true), named(KeyName::Escape));
  decoder.feed('\xe6', keys);
  // A held meta byte is released even with false, as its Alt key (0xe6 gives WordRight).
  ASSERT_TRUE(decoder.waits_for_pause(false));
  EXPECT_EQ(decoder.pause(false), named(KeyName::WordRight));
  // The start of a character that is no meta key is waited for.
  decoder.feed('\xe5', keys);
  // 0xe5 has no Alt key here, so it is not released on a pause and the next two bytes complete it
  // into one character.
  EXPECT_FALSE(decoder.waits_for_pause(true));
  decoder.feed('\x82', keys);
  decoder.feed('\xac', keys);
  EXPECT_THAT(keys, ElementsAre(character("\xe5\x82\xac")));
}

TEST(KeyDecoder, BytesThatAreNoCharacterAndNoKeyAreInvalid) {
  // Only the first key is checked, because the bytes after an invalid one may still decode; in
  // "\xc3x" the 'x' follows.
  for (std::string bytes : {"\xfe", "\x80", "\xc3x", "\xe0\x80\x80", "\xed\xa0\x80"}) {
    const std::vector<Key> keys = keys_of(bytes);
    ASSERT_FALSE(keys.empty()) << testing::PrintToString(bytes);
    EXPECT_EQ(keys.front().name, KeyName::Invalid) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoder, OverlongEscapeSequenceIsSwallowedWhole) {
  EXPECT_THAT(keys_of("\x1b[" + std::string(1000, '1') + "xy"),
              ElementsAre(named(KeyName::Ignored), character("y")));
  // Unlike a short sequence broken by a control byte, which leaves no trace, this long one gives
  // an Ignored key before the Enter that ends it.
  EXPECT_THAT(keys_of("\x1b[" + std::string(40, '1') + "\ry"),
              ElementsAre(named(KeyName::Ignored), named(KeyName::Enter), character("y")));
}

}  // namespace
}  // namespace velmoran
