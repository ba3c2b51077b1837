/*
 * Tests KeyDecoder and apply_key without a terminal: keys_of feeds bytes one at a time through a
 * fresh decoder and keeps each completed key, and typed replays those keys on a fresh LineState
 * and prints the cursor as '|'. The tables cover control bytes, escape sequences, UTF-8, editing,
 * the outcomes that end a line, and history recall.
 */
#include "main/line_editor_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmoran {
namespace {

using testing::ElementsAre;

// A new decoder per call, so the bytes of an unfinished sequence give no key and cannot leak into
// the next case.
std::vector<Key> keys_of(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  Key key;
  for (char byte : bytes) {
    if (decoder.feed(byte, key)) keys.push_back(key);
  }
  return keys;
}

Key named(KeyName name) { return Key{name, {}}; }
Key character(std::string text) { return Key{KeyName::kCharacter, std::move(text)}; }

TEST(KeyDecoder, ControlKeysAndSequences) {
  struct Case {
    std::string bytes;
    KeyName name;
  };
  // Beyond the plain keys: a ;5 modifier still gives kRight, a second escape restarts the
  // sequence, escape then Return gives just kEnter, and Ctrl-C inside an unfinished CSI abandons
  // it and arrives alone.
  const std::vector<Case> cases = {
      {"\r", KeyName::kEnter},          {"\n", KeyName::kEnter},
      {"\x03", KeyName::kInterrupt},    {"\x04", KeyName::kEndOfInput},
      {"\x01", KeyName::kHome},         {"\x05", KeyName::kEnd},
      {"\x02", KeyName::kLeft},         {"\x06", KeyName::kRight},
      {"\x0b", KeyName::kKillToEnd},    {"\x15", KeyName::kKillToStart},
      {"\x17", KeyName::kKillWordBack}, {"\x7f", KeyName::kBackspace},
      {"\x08", KeyName::kBackspace},    {"\x10", KeyName::kUp},
      {"\x0e", KeyName::kDown},         {"\x07", KeyName::kIgnored},
      {"\x1b[A", KeyName::kUp},         {"\x1b[B", KeyName::kDown},
      {"\x1b[C", KeyName::kRight},      {"\x1b[D", KeyName::kLeft},
      {"\x1bOA", KeyName::kUp},         {"\x1bOH", KeyName::kHome},
      {"\x1b[H", KeyName::kHome},       {"\x1b[F", KeyName::kEnd},
      {"\x1b[1~", KeyName::kHome},      {"\x1b[4~", KeyName::kEnd},
      {"\x1b[3~", KeyName::kDelete},    {"\x1b[1;5C", KeyName::kRight},
      {"\x1b[200~", KeyName::kIgnored}, {"\x1bx", KeyName::kIgnored},
      {"\x1b[Z", KeyName::kIgnored},    {"\x1b\r", KeyName::kEnter},
      {"\x1b\x1b[A", KeyName::kUp},     {"\x1b[1\x03", KeyName::kInterrupt},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(keys_of(c.bytes), ElementsAre(named(c.name))) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, CharactersAreGatheredWhole) {
  // Characters of one to four bytes each come out as one key holding all their bytes, and tab
  // counts as a character.
  EXPECT_THAT(keys_of("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\t"),
              ElementsAre(character("a"), character("\xc3\xa9"), character("\xe2\x82\xac"),
                          character("\xf0\x9f\x98\x80"), character("\t")));
  EXPECT_THAT(keys_of("\x1b[Cx\x1b\xc3\xa9"),
              ElementsAre(named(KeyName::kRight), character("x"), character("\xc3\xa9")));
}

TEST(KeyDecoder, BytesThatAreNoCharacterAreInvalid) {
  // Each string breaks UTF-8 differently. Only the first key is checked, because bytes after the
  // bad ones, like the x of the third string, may decode as keys of their own.
  for (std::string bytes : {"\xff", "\x80", "\xc3x", "\xe0\x80\x80", "\xed\xa0\x80"}) {
    const std::vector<Key> keys = keys_of(bytes);
    ASSERT_FALSE(keys.empty()) << testing::PrintToString(bytes);
    EXPECT_EQ(keys.front().name, KeyName::kInvalid) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoder, OverlongEscapeSequenceEnds) {
  // The overlong CSI is abandoned as kIgnored before the x arrives, so the x, which could
  // otherwise end a CSI, comes out as a character.
  const std::vector<Key> keys = keys_of("\x1b[" + std::string(40, '1') + "x");
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), named(KeyName::kIgnored));
  EXPECT_EQ(keys.back(), character("x"));
}

// Types `bytes` into a line; `|` in the expectation marks the cursor.
std::string typed(std::string_view bytes, const EditorHistory& history = {}) {
  LineState state = LineState::start(history);
  for (const Key& key : keys_of(bytes)) apply_key(state, key, history);
  std::string shown = state.text;
  // The cursor is a byte offset: after "caf", a two-byte character and one Left, it stands at 3.
  shown.insert(state.cursor, "|");
  return shown;
}

TEST(ApplyKey, Editing) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  // Example: Ctrl-B twice from the end of "abc" moves the cursor from 3 to 1, so X lands after the
  // a. Ctrl-W erases the trailing spaces and then the word before them, with "(n)" counting as one
  // word.
  const std::vector<Case> cases = {
      {"abc", "abc|"},
      {"abc\x02\x02X", "aX|bc"},
      {"abc\x01X", "X|abc"},
      {"abc\x01\x05X", "abcX|"},
      {"caf\xc3\xa9\x1b[D", "caf|\xc3\xa9"},
      {"caf\xc3\xa9\x1b[D\x1b[D\x7f", "c|f\xc3\xa9"},
      {"caf\xc3\xa9\x7f", "caf|"},
      {"\xc3\xa9t\xc3\xa9\x01\x1b[3~", "|t\xc3\xa9"},
      {"\xc3\xa9t\xc3\xa9\x01\x06\x06X", "\xc3\xa9tX|\xc3\xa9"},
      {"\xc3\xa9t\xc3\xa9\x1b[D\x04", "\xc3\xa9t|"},
      {"abc\x04", "abc|"},
      {"abc\x02\x02\x0b", "a|"},
      {"abc\x02\x15", "|c"},
      {"match (n)  \x17", "match |"},
      {"one two\x02\x02\x17", "one |wo"},
      {"\x7f\x1b[3~\x02\x06", "|"},
      {"\xe2\x82\xac\x1b[D\x1b[D\x1b[C\x1b[C\x1b[C", "\xe2\x82\xac|"},
      // "e" and a combining acute accent are passed over and erased as one.
      {"ae\xcc\x81\x1b[DX\x1b[C", "aXe\xcc\x81|"},
      {"ae\xcc\x81\x7f", "a|"},
      {"\xcc\x81"
       "a\x01\x1b[3~",
       "|a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typed(c.bytes), c.shown) << testing::PrintToString(c.bytes);
  }
}

TEST(ApplyKey, LineEndsAndWaysOut) {
  const EditorHistory history;
  struct Case {
    std::string text;
    KeyName key;
    KeyOutcome outcome;
  };
  // Ctrl-C interrupts even a non-empty line, and invalid bytes give kInvalidInput rather than an
  // edit.
  const std::vector<Case> cases = {
      {"", KeyName::kEnter, KeyOutcome::kAccepted},
      {"a", KeyName::kEnter, KeyOutcome::kAccepted},
      {"", KeyName::kEndOfInput, KeyOutcome::kEndOfInput},
      {"a", KeyName::kEndOfInput, KeyOutcome::kEdited},
      {"", KeyName::kInterrupt, KeyOutcome::kInterrupted},
      {"a", KeyName::kInterrupt, KeyOutcome::kInterrupted},
      {"a", KeyName::kInvalid, KeyOutcome::kInvalidInput},
  };
  for (const Case& c : cases) {
    LineState state = LineState::start(history);
    state.text = c.text;
    EXPECT_EQ(apply_key(state, named(c.key), history), c.outcome) << c.text;
  }
}

TEST(ApplyKey, HistoryRecallsWholeEntriesAndKeepsTheNewLine) {
  EditorHistory history;
  history.add("match (n)\nreturn n;");
  history.add("b;");
  // Up shows the newest entry, then the older multi-line one; further Ups stay at the oldest.
  EXPECT_EQ(typed("x\x1b[A", history), "b;|");
  EXPECT_EQ(typed("x\x1b[A\x1b[A", history), "match (n)\nreturn n;|");
  EXPECT_EQ(typed("x\x1b[A\x1b[A\x1b[A", history), "match (n)\nreturn n;|");
  EXPECT_EQ(typed("x\x1b[A\x1b[A\x1b[B", history), "b;|");
  // Going back to the new line restores the typed text, but with the cursor at its end rather than
  // where it was.
  EXPECT_EQ(typed("x\x02\x1b[A\x1b[B", history), "x|");
  EXPECT_EQ(typed("x\x1b[B\x1b[B", history), "x|");
  // A recalled entry can be edited: Backspace turns "b;" into "b", then Home and X give "Xb".
  EXPECT_EQ(typed("\x10\x7f\x01X", history), "X|b");
  EXPECT_EQ(typed("\x1b[A"), "|");
}

}  // namespace
}  // namespace velmoran
