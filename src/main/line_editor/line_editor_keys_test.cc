#include "main/line_editor/line_editor_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmoran {
namespace {

// Keys as a terminal sends them. Alt is sent as an Escape prefix; the letters are kept apart
// from the "\x1b" so that they are not read as hex digits.
const std::string kHome = "\x01";
const std::string kLeft = "\x02";
const std::string kCtrlD = "\x04";
const std::string kEnd = "\x05";
const std::string kRight = "\x06";
const std::string kCtrlG = "\x07";
const std::string kCtrlH = "\x08";
const std::string kKillToEnd = "\x0b";
const std::string kCtrlN = "\x0e";
const std::string kCtrlP = "\x10";
const std::string kCtrlR = "\x12";
const std::string kCtrlS = "\x13";
const std::string kCtrlT = "\x14";
const std::string kKillToStart = "\x15";
const std::string kCtrlV = "\x16";
const std::string kCtrlW = "\x17";
const std::string kYank = "\x19";
const std::string kUndo = "\x1f";
const std::string kBackspace = "\x7f";
const std::string kDelete = "\x1b[3~";
const std::string kUp = "\x1b[A";
const std::string kDown = "\x1b[B";
const std::string kCtrlLeft = "\x1b[1;5D";
const std::string kCtrlRight = "\x1b[1;5C";
const std::string kAltB =
    "\x1b"
    "b";
const std::string kAltF =
    "\x1b"
    "f";
const std::string kAltD =
    "\x1b"
    "d";
const std::string kAltBackspace = "\x1b\x7f";
const std::string kAltY = "\x1by";
const std::string kAltU = "\x1bu";
const std::string kAltL = "\x1bl";
const std::string kAltC =
    "\x1b"
    "c";
const std::string kAltLess = "\x1b<";
const std::string kAltMore = "\x1b>";

// "e" with a combining acute accent, "中" and "文" (two columns each), a face (no letter).
const std::string kCombined = "e\xcc\x81";
const std::string kZhong = "\xe4\xb8\xad";
const std::string kWen = "\xe6\x96\x87";
const std::string kFace = "\xf0\x9f\x98\x80";
const std::string kEAcute = "\xc3\xa9";

struct Case {
  std::string bytes;
  std::string shown;
};

// The line with `|` at the cursor, after the search's prompt while one is under way.
std::string shown(const LineState& state) {
  std::string text = state.text;
  text.insert(state.cursor, 1, '|');
  return state.search ? search_prompt(*state.search) + text : text;
}

void type(LineState& state, std::string_view bytes, const EditorHistory& history) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (char byte : bytes) decoder.feed(byte, keys);
  for (const Key& key : keys) apply_key(state, key, history);
}

LineState typed_state(std::string_view bytes, const EditorHistory& history, KillRing kills = {}) {
  LineState state = LineState::start(history, std::move(kills));
  type(state, bytes, history);
  return state;
}

std::string typed(std::string_view bytes, const EditorHistory& history = {}) {
  return shown(typed_state(bytes, history));
}

void expect_cases(const std::vector<Case>& cases, const EditorHistory& history = {}) {
  for (const Case& c : cases) {
    EXPECT_EQ(typed(c.bytes, history), c.shown) << testing::PrintToString(c.bytes);
  }
}

TEST(ApplyKey, Editing) {
  expect_cases({
      {"abc", "abc|"},
      {"abc" + kLeft + kLeft + "X", "aX|bc"},
      {"abc" + kHome + "X", "X|abc"},
      {"abc" + kHome + kEnd + "X", "abcX|"},
      {"abc\x1b[H"
       "X\x1b[F",
       "Xabc|"},
      {"caf" + kEAcute + "\x1b[D", "caf|" + kEAcute},
      {"caf" + kEAcute + "\x1b[D\x1b[D" + kBackspace, "c|f" + kEAcute},
      {"caf" + kEAcute + kBackspace, "caf|"},
      {"abc" + kCtrlH + kCtrlH, "a|"},
      {kEAcute + "t" + kEAcute + kHome + kDelete, "|t" + kEAcute},
      {kEAcute + "t" + kEAcute + kHome + kRight + kRight + "X", kEAcute + "tX|" + kEAcute},
      {kEAcute + "t" + kEAcute + "\x1b[D" + kCtrlD, kEAcute + "t|"},
      {"abc" + kCtrlD, "abc|"},
      {"abc" + kLeft + kLeft + kKillToEnd, "a|"},
      {"abc" + kLeft + kKillToStart, "|c"},
      {kBackspace + kDelete + kLeft + kRight, "|"},
      {"\xe2\x82\xac\x1b[D\x1b[D\x1b[C\x1b[C\x1b[C", "\xe2\x82\xac|"},
      // "e" and a combining acute accent are passed over and erased as one.
      {"a" + kCombined + "\x1b[DX\x1b[C", "aX" + kCombined + "|"},
      {"a" + kCombined + kBackspace, "a|"},
      {"\xcc\x81"
       "a" +
           kHome + kDelete,
       "|a"},
      // A tab is a character of the line; Ctrl-V puts in the next key as it is.
      {"a\tb", "a\tb|"},
      {"a" + kCtrlV + kHome + kCtrlV + kBackspace, "a\x01\x7f|"},
      {kCtrlV + "\x1b[A", "\x1b[A|"},
      // An unknown sequence is swallowed whole.
      {"a\x1b[15;2~\x1b[[Ab", "ab|"},
  });
}

TEST(ApplyKey, Transpose) {
  expect_cases({
      {"ab" + kCtrlT, "ba|"},
      {"abc" + kLeft + kCtrlT, "acb|"},
      {"abc" + kLeft + kCtrlT + kCtrlT, "abc|"},
      {"abc" + kHome + kCtrlT, "|abc"},
      {"a" + kCtrlT, "a|"},
      {kCtrlT, "|"},
      {"caf" + kEAcute + kCtrlT, "ca" + kEAcute + "f|"},
      {kZhong + "x" + kCtrlT, "x" + kZhong + "|"},
      {"a" + kCombined + kCtrlT, kCombined + "a|"},
  });
}

TEST(ApplyKey, WordsEndAtPunctuationAndWhiteSpace) {
  expect_cases({
      {"one two three" + kAltB, "one two |three"},
      {"one two three" + kAltB + kAltB, "one |two three"},
      {"one two three" + kCtrlLeft + kCtrlLeft + kCtrlLeft + kCtrlLeft, "|one two three"},
      {"one two three" + kHome + kAltF, "one| two three"},
      {"one two three" + kHome + kCtrlRight + kCtrlRight, "one two| three"},
      {"one two  " + kAltF, "one two  |"},
      {"foo.bar(baz)" + kAltB, "foo.bar(|baz)"},
      {"foo.bar(baz)" + kAltB + kAltB, "foo.|bar(baz)"},
      {"foo.bar(baz)" + kHome + kAltF + kAltF, "foo.bar|(baz)"},
      {"n.name_2 = 'x'" + kAltB, "n.name_2 = '|x'"},
      {"n.name_2" + kAltB, "n.name_|2"},
      // Letters beyond ASCII, wide letters and combined letters are word characters; a face
      // is not.
      {"caf" + kEAcute + " cr" + kEAcute + "me" + kAltB, "caf" + kEAcute + " |cr" + kEAcute + "me"},
      {"caf" + kEAcute + " cr" + kEAcute + "me" + kHome + kAltF,
       "caf" + kEAcute + "| cr" + kEAcute + "me"},
      {kZhong + kWen + " " + kWen + kAltB, kZhong + kWen + " |" + kWen},
      {kZhong + kWen + " " + kWen + kHome + kAltF, kZhong + kWen + "| " + kWen},
      {"a" + kFace + "b" + kAltB, "a" + kFace + "|b"},
      {"a" + kFace + "b" + kHome + kAltF + kAltF, "a" + kFace + "b|"},
      {"x a" + kCombined + "b c" + kAltB + kAltB, "x |a" + kCombined + "b c"},
      {"x a" + kCombined + "b c" + kHome + kAltF + kAltF, "x a" + kCombined + "b| c"},
  });
}

TEST(ApplyKey, KillingWords) {
  expect_cases({
      {"match (n)  " + kCtrlW, "match |"},
      {"one two" + kLeft + kLeft + kCtrlW, "one |wo"},
      {"n.name, x" + kCtrlW + kCtrlW, "|"},
      {"foo.bar" + kAltBackspace, "foo.|"},
      {"foo bar  " + kAltBackspace, "foo |"},
      {"foo.bar" + kHome + kAltD, "|.bar"},
      {"foo.bar" + kHome + kAltD + kAltD, "|"},
      {kZhong + kWen + " " + kWen + kHome + kAltD, "| " + kWen},
      {"x caf" + kEAcute + ".y" + kLeft + kLeft + kAltBackspace, "x |.y"},
  });
}

TEST(ApplyKey, CaseOfAWord) {
  expect_cases({
      {"hello world" + kHome + kAltU, "HELLO| world"},
      {"hello world" + kHome + kAltU + kAltU, "HELLO WORLD|"},
      {"HeLLo" + kHome + kAltL, "hello|"},
      {"hello wORLD" + kHome + kAltC + kAltC, "Hello World|"},
      {"hello" + kHome + kRight + kRight + kAltU, "heLLO|"},
      {"(abc)" + kHome + kAltC, "(Abc|)"},
      {kEAcute + "t" + kEAcute + kHome + kAltU, "\xc3\x89T\xc3\x89|"},
      {"\xc3\x89T\xc3\x89" + kHome + kAltL, kEAcute + "t" + kEAcute + "|"},
      {kZhong + "a" + kHome + kAltU, kZhong + "A|"},
      {"abc" + kAltU, "abc|"},
  });
}

TEST(ApplyKey, KillRingJoinsKillsInARowAndRotates) {
  expect_cases({
      // Backward kills in a row join before, forward ones after.
      {"one two" + kCtrlW + kCtrlW + kYank, "one two|"},
      {"one two three" + kHome + kAltD + kAltD + kYank, "one two| three"},
      {"abc" + kLeft + kKillToEnd + kKillToStart + kYank, "abc|"},
      // A key between ends the run: two entries, and Alt-Y after a yank takes the older one.
      {"aa bb" + kCtrlW + kHome + kKillToEnd + kYank, "aa |"},
      {"aa bb" + kCtrlW + kHome + kKillToEnd + kYank + kAltY, "bb|"},
      {"aa bb" + kCtrlW + kHome + kKillToEnd + kYank + kAltY + kAltY, "aa |"},
      {"aa bb" + kCtrlW + kHome + kKillToEnd + "x" + kYank + kAltY + kLeft, "xb|b"},
      // Alt-Y only after a yank; Ctrl-Y with nothing killed does nothing.
      {"aa bb" + kCtrlW + "x" + kAltY, "aa x|"},
      {"x" + kYank, "x|"},
      {"x" + kYank + kAltY, "x|"},
      // Yanking again puts the newest in again.
      {"ab" + kKillToStart + kYank + kYank, "abab|"},
      {"abc def" + kKillToStart + "x" + kYank, "xabc def|"},
      // Deleting a character does not kill it.
      {"ab" + kBackspace + kYank, "a|"},
      {"ab" + kHome + kDelete + kYank, "|b"},
  });
}

// `bytes` typed at the end of a line `room` bytes short of full. The line starts with "x"s
// and a space, which the keys typed leave alone, and is shown without them.
std::string typed_near_full(std::size_t room, std::string_view bytes) {
  const EditorHistory history;
  const std::string start = std::string(kMaxLineBytes - room - 1, 'x') + " ";
  LineState state = LineState::start(history);
  state.text = start;
  state.cursor = start.size();
  type(state, bytes, history);
  if (!state.text.starts_with(start) || state.cursor < start.size()) return "start changed";
  return shown(state).substr(start.size());
}

TEST(ApplyKey, AKeyThatWouldOverfillTheLineDoesNothing) {
  // U+0250 and its capital U+2C6F, a byte longer.
  const std::string small_turned_a = "\xc9\x90";
  const std::string capital_turned_a = "\xe2\xb1\xaf";
  struct NearFullCase {
    std::size_t room;
    std::string bytes;
    std::string shown;
  };
  const std::vector<NearFullCase> cases = {
      {1, "ab", "a|"},
      {1, kEAcute, "|"},
      {2, kEAcute + "a", kEAcute + "|"},
      {1, "ab" + kBackspace + "c", "c|"},
      // A yank is put in whole or not at all, a rotation likewise.
      {4, "ab" + kCtrlW + kYank + kYank + kYank, "abab|"},
      {4, "ab" + kCtrlW + "xyz" + kYank, "xyz|"},
      {4, "abc" + kCtrlW + "d" + kCtrlW + "zz" + kYank + kAltY, "zzd|"},
      {5, "abc" + kCtrlW + "d" + kCtrlW + "zz" + kYank + kAltY, "zzabc|"},
      // A transposition keeps the length; a change of case may not.
      {2, "ab" + kCtrlT, "ba|"},
      {2, small_turned_a + kAltB + kAltU, "|" + small_turned_a},
      {3, small_turned_a + kAltB + kAltU, capital_turned_a + "|"},
  };
  for (const NearFullCase& c : cases) {
    EXPECT_EQ(typed_near_full(c.room, c.bytes), c.shown)
        << c.room << " " << testing::PrintToString(c.bytes);
  }
}

TEST(ApplyKey, ALineBeyondTheLimitMayShrinkButNotGrow) {
  EditorHistory history;
  history.add(std::string(kMaxLineBytes + 1, 'x'));
  EXPECT_EQ(typed_state(kUp + "a", history).text.size(), kMaxLineBytes + 1);
  EXPECT_EQ(typed_state(kUp + "a" + kBackspace, history).text.size(), kMaxLineBytes);
  EXPECT_EQ(typed_state(kUp + kLeft + kCtrlT, history).text.size(), kMaxLineBytes + 1);
}

TEST(ApplyKey, KillRingOutlivesTheLine) {
  const EditorHistory history;
  LineState first = typed_state("match (n)" + kKillToStart, history);
  EXPECT_EQ(shown(first), "|");
  EXPECT_EQ(shown(typed_state("x " + kYank, history, std::move(first.kills))), "x match (n)|");
}

TEST(ApplyKey, UndoTakesBackEachKindOfEdit) {
  EditorHistory history;
  history.add("h;");
  expect_cases(
      {
          {kUndo, "|"},
          {"abc" + kUndo, "|"},
          {"ab" + kLeft + "X" + kUndo, "a|b"},
          {"ab" + kLeft + "X" + kUndo + kUndo, "|"},
          {"abc" + kBackspace + kUndo, "abc|"},
          {"abc" + kBackspace + kBackspace + kUndo, "ab|"},
          {"abc" + kHome + kCtrlD + kUndo, "|abc"},
          {"abc" + kHome + kDelete + kUndo, "|abc"},
          {"one two" + kCtrlW + kUndo, "one two|"},
          {"one two" + kHome + kAltD + kUndo, "|one two"},
          {"one two" + kLeft + kKillToEnd + kUndo, "one tw|o"},
          {"ab" + kKillToStart + kYank + kYank + kUndo, "ab|"},
          {"aa bb" + kCtrlW + kHome + kKillToEnd + kYank + kAltY + kUndo, "aa |"},
          {"ab" + kCtrlT + kUndo, "ab|"},
          {"ab" + kHome + kAltU + kUndo, "|ab"},
          {"ab" + kHome + kAltC + kUndo, "|ab"},
          // An edit that changed nothing leaves no step: the typing before it is undone.
          {"a" + kHome + kBackspace + kUndo, "|"},
          // A recalled entry starts afresh.
          {"x" + kUp + kUndo, "h;|"},
          {"x" + kUp + "y" + kUndo, "h;|"},
      },
      history);
}

TEST(ApplyKey, LineEndsAndWaysOut) {
  const EditorHistory history;
  struct OutcomeCase {
    std::string text;
    KeyName key;
    KeyOutcome outcome;
  };
  const std::vector<OutcomeCase> cases = {
      {"", KeyName::Enter, KeyOutcome::Accepted},
      {"a", KeyName::Enter, KeyOutcome::Accepted},
      {"", KeyName::EndOfInput, KeyOutcome::EndOfInput},
      {"a", KeyName::EndOfInput, KeyOutcome::Edited},
      {"", KeyName::Interrupt, KeyOutcome::Interrupted},
      {"a", KeyName::Interrupt, KeyOutcome::Interrupted},
      {"a", KeyName::Invalid, KeyOutcome::InvalidInput},
      {"a", KeyName::ClearScreen, KeyOutcome::ScreenCleared},
      {"a", KeyName::Abort, KeyOutcome::Edited},
      {"a", KeyName::Escape, KeyOutcome::Edited},
  };
  for (const OutcomeCase& c : cases) {
    LineState state = LineState::start(history);
    state.text = c.text;
    EXPECT_EQ(apply_key(state, Key{c.key, {}}, history), c.outcome) << c.text;
  }
}

TEST(ApplyKey, HistoryRecallsWholeEntriesAndKeepsTheNewLine) {
  EditorHistory history;
  history.add("match (n)\nreturn n;");
  history.add("b;");
  history.add("c;");
  expect_cases(
      {
          {"x" + kUp, "c;|"},
          {"x" + kUp + kUp + kUp, "match (n)\nreturn n;|"},
          {"x" + kUp + kUp + kUp + kUp, "match (n)\nreturn n;|"},
          {"x" + kUp + kUp + kDown, "c;|"},
          {"x" + kLeft + kUp + kDown, "x|"},
          {"x" + kDown + kDown, "x|"},
          {kCtrlP + kBackspace + kHome + "X", "X|c"},
          {kCtrlP + kCtrlP + kCtrlN, "c;|"},
          {"x" + kAltLess, "match (n)\nreturn n;|"},
          {"x" + kAltLess + kDown, "b;|"},
          {"x" + kAltLess + kAltMore, "x|"},
          {"x" + kAltMore, "x|"},
      },
      history);
  expect_cases({{kUp, "|"}, {kAltLess, "|"}, {kAltMore, "|"}});
}

TEST(ApplyKey, IncrementalSearch) {
  EditorHistory history;
  history.add("match (n) return n;");
  history.add("create (x);");
  history.add("match (m)\nreturn m;");
  const std::string back = "(reverse-i-search)`";
  const std::string failed_back = "(failed reverse-i-search)`";
  const std::string forward = "(i-search)`";
  expect_cases(
      {
          {kCtrlR, back + "': |"},
          {kCtrlR + "cre", back + "cre': |create (x);"},
          // The newest match first; it may lie in an entry of several lines.
          {kCtrlR + "match", back + "match': |match (m)\nreturn m;"},
          {kCtrlR + "return", back + "return': match (m)\n|return m;"},
          {kCtrlR + "match" + kCtrlR, back + "match': |match (n) return n;"},
          {kCtrlR + "n" + kCtrlR + kCtrlR, back + "n': match (n) retur|n n;"},
          // No match further back: the search fails and the line stays at the last match.
          {kCtrlR + "match" + kCtrlR + kCtrlR, failed_back + "match': |match (n) return n;"},
          {kCtrlR + "zzz", failed_back + "zzz': |"},
          {"typed" + kCtrlR + "crz", failed_back + "crz': |create (x);"},
          {"typed" + kCtrlR + "crz" + kBackspace, back + "cr': |create (x);"},
          {"typed" + kCtrlR + "c" + kBackspace, back + "': typed|"},
          // The line being typed is searched too.
          {"select 1" + kCtrlR + "sel", back + "sel': |select 1"},
          // Forward, from the oldest entry; Ctrl-S after Ctrl-R turns the search round.
          {kAltLess + kCtrlS + "match", forward + "match': |match (m)\nreturn m;"},
          {kCtrlR + "match" + kCtrlR + kCtrlS, forward + "match': |match (m)\nreturn m;"},
          {kAltLess + kCtrlS + "zzz", "(failed i-search)`zzz': match (n) return n;|"},
          // Ctrl-G brings back the line as it was before the search.
          {"typed" + kLeft + kCtrlR + "cre" + kCtrlG, "type|d"},
          {"typed" + kCtrlR + "zzz" + kCtrlG, "typed|"},
          // Any other key ends the search on the entry found and acts as always.
          {kCtrlR + "cre" + kEnd, "create (x);|"},
          {kCtrlR + "cre" + kRight + "X", "cX|reate (x);"},
          {kCtrlR + "cre" + kEnd + kUp, "match (n) return n;|"},
          {kCtrlR + "cre" + kEnd + kDown + kDown, "|"},
          {kCtrlR + "cre" + kEnd + kUndo, "create (x);|"},
      },
      history);
  expect_cases({{kCtrlR + "a", failed_back + "a': |"}});
}

TEST(ApplyKey, SearchEndsWithEnterOrEscape) {
  EditorHistory history;
  history.add("create (x);");
  history.add("match (m)\nreturn m;");
  LineState state = typed_state("typed" + kCtrlR + "ret", history);
  EXPECT_EQ(apply_key(state, Key{KeyName::Enter, {}}, history), KeyOutcome::Accepted);
  EXPECT_EQ(state.text, "match (m)\nreturn m;");
  EXPECT_FALSE(state.search);

  state = typed_state("typed" + kCtrlR + "cre", history);
  EXPECT_EQ(apply_key(state, Key{KeyName::Escape, {}}, history), KeyOutcome::Edited);
  EXPECT_EQ(shown(state), "typed|");
  // Escape outside a search does nothing.
  EXPECT_EQ(apply_key(state, Key{KeyName::Escape, {}}, history), KeyOutcome::Edited);
  EXPECT_EQ(shown(state), "typed|");
}

}  // namespace
}  // namespace velmoran
