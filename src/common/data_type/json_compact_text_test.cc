/*
 * Checks append_json_compact_text against a reference route that parses a tree with
 * parse_json_tree and writes it with append_json_tree_compact. Both routes run behind the same
 * head text, and must leave the same text and the same failure. The inputs are a fixed table of
 * documents and every beginning of each, then seeded random documents with one-byte mutations,
 * then long documents that meet kCellTextCap. At the cap, the tests check that both routes stop
 * alike, that a document past the cap is still read to its end, and how superseded members of
 * repeated names move the stop through compact_text_stop.
 */
#include "common/data_type/json_compact_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_type/json_compact_text_internal.h"
#include "common/data_type/json_value.h"
#include "common/text/row_text_bound.h"
#include "common/text/utf8.h"
#include "support/json_tree_test_util.h"
#include "support/stopped_text_test_util.h"

namespace velmoran {

// gtest finds this printer by argument-dependent lookup, so a failed comparison of two JsonError
// values shows the text json_error_written gives.
void PrintTo(const JsonError& error, std::ostream* os) { *os << json_error_written(error); }

namespace {

// What a route leaves in `out` and its failure, if any.
struct Written {
  // The head given to the route, then whatever the route appended after it.
  std::string out;
  // Set only when the route failed. Two failures compare equal only when they agree in text, line
  // and column.
  std::optional<JsonError> error;
};

// The reference route. On a parse failure it hands back `out` untouched, so its text is the head
// alone.
Written by_tree(std::string out, std::string_view input, JsonForm form) {
  JsonResult<testing::JsonNode> parsed = testing::parse_json_tree(input, form);
  if (!parsed.ok()) return {std::move(out), std::move(parsed).error()};
  testing::append_json_tree_compact(out, *parsed);
  return {std::move(out), std::nullopt};
}

// The route under test. Its `out` is returned as append_json_compact_text left it, so
// expect_agrees can check the rollback on failure.
Written by_scan(std::string out, std::string_view input, JsonForm form) {
  JsonResult<void> written = append_json_compact_text(out, input, form);
  if (!written.ok()) return {std::move(out), std::move(written).error()};
  return {std::move(out), std::nullopt};
}

// The scan agrees with the tree on `input` after a head already written, from bytes and, for
// UTF-8, from text; a failure leaves the head as it was.
void expect_agrees(std::string_view input, std::string_view name) {
  // A non-empty head makes an append that rewrote or cleared earlier text show in the comparison.
  const std::string head = "head:";
  for (const JsonForm form : {JsonForm::Bytes, JsonForm::Text}) {
    // The text form is only given UTF-8, as parse_json_value gives it, so inputs that are not
    // UTF-8 run in the byte form alone.
    if (form == JsonForm::Text && !is_valid_utf8(input)) continue;
    const Written tree = by_tree(head, input, form);
    const Written scan = by_scan(head, input, form);
    EXPECT_EQ(scan.out, tree.out) << name;
    EXPECT_EQ(scan.error, tree.error) << name;
    if (tree.error) {
      EXPECT_EQ(scan.out, head) << name;
    }
  }
}

// nested(3, "1") is "[[[1]]]". The table uses it on either side of 128 levels.
std::string nested(std::size_t depth, std::string_view inner) {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// repeated_members(3, 2) is {"k0":0,"k1":1,"k2":2,"k0":[0],"k1":[1]}, since i * 7 % 3 gives 0,
// then 1.
std::string repeated_members(std::size_t names, std::size_t repeats) {
  std::string object = "{";
  for (std::size_t i = 0; i < names; ++i) {
    object += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  }
  for (std::size_t i = 0; i < repeats; ++i) {
    object += "\"k" + std::to_string(i * 7 % names) + "\":[" + std::to_string(i) + "],";
  }
  // Turns the last comma into the closing brace, so at least one member is needed.
  object.back() = '}';
  return object;
}

// Each document of the table, and every beginning of it, as a truncated input.
const std::vector<std::string>& documents() {
  // A function-local static, built once on first use and shared by every test that reads it.
  static const std::vector<std::string> table = {
      // Scalars, with whitespace around.
      "null",
      "true",
      "false",
      " \t\r\n0\n",
      "\"\"",
      "\"x\"",
      "  \"a b\"  ",
      // Numbers at the edges of the integers, and as doubles.
      "18446744073709551615",
      "18446744073709551616",
      "-9223372036854775808",
      "-9223372036854775809",
      "-0",
      "-0.0",
      "0.0",
      "1.5",
      "-1.5e-7",
      "1e16",
      "1E+2",
      "2e0",
      "0.00001",
      "1e-400",
      "-1e-400",
      "0e999999",
      "1e308",
      "1e309",
      "-1e999",
      "123456789012345678901234567890",
      "[0,1,-1,10,-10]",
      "4.9e-324",
      "2.2250738585072014e-308",
      // Bad numbers.
      "01",
      "1.",
      "-",
      "1e",
      "1e+",
      ".5",
      "+1",
      "-01",
      "1.e5",
      "0x10",
      "NaN",
      "Infinity",
      // Strings: escapes, control characters, unicode.
      R"("q\"b\\s\/ \b\f\n\r\t \u0001 \u001f \u007f \u00e9 \ud83d\ude00")",
      R"("\u0000")",
      R"("\ud800")",
      R"("\ud800\u0041")",
      R"("\udc00")",
      R"("\ud800\udbff")",
      R"("\x")",
      R"("\u12")",
      R"("\u12g4")",
      "\"a\nb\"",
      "\"\x01\"",
      "\"\x7f\"",
      "\"\xc3\xa9\xf0\x9f\x98\x80\xe2\x80\xa8\"",
      // Bytes that are no UTF-8, in strings, keys and outside.
      "\"a\xff\"",
      "[\"\xc3\"]",
      "{\"\xc3\":1}",
      "\"\xed\xa0\x80\"",
      "\"\xf4\x90\x80\x80\"",
      "\"\xc0\xaf\"",
      "[\n\"\\u00e9\xed\xa0\x80\"]",
      "\xff",
      "[1,\xff]",
      // Nesting.
      "[]",
      "{}",
      "[[]]",
      "[{}]",
      "{\"a\":{}}",
      "[1,[2,[3,[4]]],{\"x\":[null,true]}]",
      "  {\"b\": 1, \"a\": [true, false, null]}  ",
      "{\"a\" : 1 , \"b\" :\n[ 2 , 3 ] }",
      nested(127, "1"),
      nested(128, "1"),
      nested(127, "{\"a\":[]}"),
      nested(126, "{\"a\":[]}"),
      "[" + nested(126, "") + "," + nested(126, "") + "]",
      // Repeated names: the first place, the latest value, at every depth.
      R"({"a":1,"b":2,"a":3})",
      R"({"a":1,"a":2,"a":3})",
      R"({"a":{"x":1,"x":2},"a":{"y":3}})",
      R"({"a":[1,{"a":1,"a":2}],"b":1,"a":"s","c":{"b":1,"b":{"b":2,"b":[]}}})",
      R"({"":1,"":2})",
      R"({"a\"":1,"a\\":2,"a\"":3})",
      R"({"\u0041":1,"A":2})",
      R"({"a\u0000":1,"a":2,"a\u0000":3})",
      repeated_members(20, 40),
      repeated_members(300, 1000),
      repeated_members(3, 200),
      // Separators and the end.
      "",
      " ",
      "[",
      "]",
      "{",
      "}",
      "[1,]",
      "[,1]",
      "[1 2]",
      "[1,,2]",
      "{\"a\"}",
      "{\"a\":}",
      "{\"a\":1,}",
      "{,}",
      "{1:2}",
      "{\"a\" 1}",
      "{\"a\":1 \"b\":2}",
      "1 2",
      "[] []",
      "{}x",
      "nul",
      "nulL",
      "tru",
      "falsey",
      "[true false]",
      "[\"a\"\"b\"]",
      "\"abc",
      "{\"a",
      "[1",
      "{\"a\":[1,{\"b\":\"c\"",
      "[1]\n\n  x",
  };
  return table;
}

// Each document is cut at evenly spaced sizes, and expect_agrees compares both routes on every
// cut.
TEST(JsonCompactTextTest, AgreesWithTheTreeOnEveryDocumentAndItsBeginnings) {
  constexpr std::size_t kBeginnings = 256;
  for (const std::string& document : documents()) {
    // A 100-byte document gets step 1, giving sizes 0 to 100. A 1000-byte one gets step 4, giving
    // sizes 0, 4, …, 1000, at most 257 cuts.
    const std::size_t step = document.size() / kBeginnings + 1;
    // The last size reaches or passes the document's length, and substr clamps it, so the whole
    // document is always one of the cuts.
    for (std::size_t size = 0; size < document.size() + step; size += step) {
      // Only the first 40 bytes name the case, which keeps failure messages of long documents
      // short.
      expect_agrees(std::string_view(document).substr(0, size), document.substr(0, 40));
    }
  }
}

TEST(JsonCompactTextTest, FailureLeavesTheTextAsItWas) {
  // An unexpected character, an unclosed string, an empty input, a byte that is no UTF-8 inside a
  // string, and a number out of range. Each must fail and roll `out` back to the head.
  for (const std::string_view input : {"[1,2,x]", "{\"a\":\"b\"", "", "[\"\xff\"]", "1e999"}) {
    std::string out = "head:";
    EXPECT_FALSE(append_json_compact_text(out, input, JsonForm::Bytes).ok()) << input;
    EXPECT_EQ(out, "head:") << input;
  }
  std::string out = "head:";
  // Whitespace between tokens is dropped, and the text is appended after the head.
  ASSERT_TRUE(append_json_compact_text(out, "[1, {\"a\" :2}]", JsonForm::Bytes).ok());
  EXPECT_EQ(out, "head:[1,{\"a\":2}]");
}

// ---- Generated documents and their mutations.

class DocumentGenerator {
 public:
  // A fixed seed makes every run generate the same documents and mutations, so a failure can be
  // reproduced.
  explicit DocumentGenerator(std::uint64_t seed) : random_(seed) {}

  // One value, with optional whitespace on both sides.
  std::string document() {
    std::string text;
    space(text);
    value(text, 0);
    space(text);
    return text;
  }

  // One change: a byte dropped, replaced or added, or the text cut.
  std::string mutated(std::string text) {
    // Structural characters, pieces of numbers and literals, a space, and bytes that are no UTF-8
    // or are control bytes, so mutations tend to give near-valid text.
    static constexpr std::string_view kBytes = "[]{},:\"\\ 0-1e.tnu\xff\xc3\x01";
    // `at` may equal the size. Then a drop or replacement changes nothing, an insertion appends,
    // and a cut keeps the whole text.
    const std::size_t at = below(text.size() + 1);
    const char byte = kBytes[below(kBytes.size())];
    switch (below(4)) {
      case 0:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 1:
        if (at < text.size()) text[at] = byte;
        break;
      case 2:
        text.insert(at, 1, byte);
        break;
      default:
        text.resize(at);
        break;
    }
    return text;
  }

 private:
  // Zero for an empty range, so no call divides by zero.
  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

  void space(std::string& text) {
    // Three of the seven choices are empty, so most places get no whitespace.
    static constexpr std::string_view kSpaces[] = {"", "", "", " ", "\n", "\t ", "\r\n"};
    text += kSpaces[below(std::size(kSpaces))];
  }

  void value(std::string& text, std::size_t depth) {
    // Below depth 6, all eight kinds are possible, including arrays (5, 6) and objects (7). From
    // depth 6 on, only scalars (0 to 4) remain, so a generated document nests at most six
    // containers.
    const std::size_t kind = below(depth < 6 ? 8 : 5);
    switch (kind) {
      case 0:
        // true half the time, false and null a quarter each.
        text += std::string_view(below(2) == 0 ? "true" : below(2) == 0 ? "false" : "null");
        return;
      case 1:
      case 2:
        number(text);
        return;
      case 3:
      case 4:
        string(text, 6);
        return;
      case 5:
      case 6:
        array(text, depth);
        return;
      default:
        object(text, depth);
        return;
    }
  }

  void number(std::string& text) {
    static constexpr std::string_view kEdges[] = {"0",
                                                  "-0",
                                                  "18446744073709551615",
                                                  "18446744073709551616",
                                                  "-9223372036854775808",
                                                  "-9223372036854775809",
                                                  "1e308",
                                                  "1e-400",
                                                  "0.1",
                                                  "1.5e-7",
                                                  "2E+3",
                                                  "-0.0",
                                                  "1e16",
                                                  "5e-324",
                                                  "123.456e-2"};
    // One number in three comes from the edge table; the rest are built at random.
    if (below(3) == 0) {
      text += kEdges[below(std::size(kEdges))];
      return;
    }
    // A shift of 0 to 63 bits spreads the digit counts. A shift of 63 leaves 0 or 1.
    const std::uint64_t magnitude = random_() >> below(64);
    if (below(2) == 0) text += '-';
    text += std::to_string(magnitude);
    if (below(4) == 0) text += "." + std::to_string(below(1000));
    // The exponent runs from -20 to 19, for example "e-3".
    if (below(4) == 0) text += "e" + std::to_string(static_cast<int>(below(40)) - 20);
  }

  // Plain bytes, escapes, characters of several UTF-8 lengths, and now and then a byte that is
  // no UTF-8.
  void string(std::string& text, std::size_t most) {
    static constexpr std::string_view kPieces[] = {"a",
                                                   "Z",
                                                   " ",
                                                   "\\\"",
                                                   "\\\\",
                                                   "\\/",
                                                   "\\n",
                                                   "\\t",
                                                   "\\b",
                                                   "\\f",
                                                   "\\r",
                                                   "\\u0000",
                                                   "\\u001f",
                                                   "\\u00e9",
                                                   "\\ud83d\\ude00",
                                                   "\\u2028",
                                                   "\xc3\xa9",
                                                   "\xe2\x82\xac",
                                                   "\xf0\x9f\x98\x80",
                                                   "\x7f",
                                                   "{",
                                                   "]",
                                                   ",",
                                                   ":"};
    text += '"';
    // From 0 to `most` pieces; zero gives the empty string "".
    const std::size_t pieces = below(most + 1);
    for (std::size_t i = 0; i < pieces; ++i) {
      // About one piece in 200 is a byte that is no UTF-8. This keeps such a document out of the
      // text form and makes the byte form fail.
      if (below(200) == 0) {
        text += '\xff';
      } else {
        text += kPieces[below(std::size(kPieces))];
      }
    }
    text += '"';
  }

  void array(std::string& text, std::size_t depth) {
    text += '[';
    // Zero to five elements, so empty arrays are common.
    const std::size_t elements = below(6);
    for (std::size_t i = 0; i < elements; ++i) {
      if (i > 0) text += ',';
      space(text);
      value(text, depth + 1);
      space(text);
    }
    text += ']';
  }

  // Names from a few, so that objects repeat them; now and then one object of many names.
  void object(std::string& text, std::size_t depth) {
    static constexpr std::string_view kNames[] = {"\"a\"",        "\"b\"",       "\"\"",
                                                  "\"a\\u0000\"", "\"\\u0061\"", "\"\xc3\xa9\""};
    text += '{';
    // One object in 20 gets 20 to 59 members, with names drawn from n0 upward. These repeat, and
    // they pass the 16 names at which the header says a table of names is built.
    const bool many = below(20) == 0;
    const std::size_t members = many ? 20 + below(40) : below(6);
    for (std::size_t i = 0; i < members; ++i) {
      if (i > 0) text += ',';
      space(text);
      if (many) {
        text += "\"n" + std::to_string(below(members)) + "\"";
      } else {
        text += kNames[below(std::size(kNames))];
      }
      space(text);
      text += ':';
      space(text);
      value(text, depth + 1);
    }
    text += '}';
  }

  // The one engine that every choice above draws from, in call order.
  std::mt19937_64 random_;
};

constexpr std::uint64_t kSeed = 20240611;
// Each generated document is followed by kMutations mutated copies, each compared on its own.
constexpr std::size_t kGenerated = 3000;
constexpr std::size_t kMutations = 3;

TEST(JsonCompactTextTest, AgreesWithTheTreeOnGeneratedDocumentsAndTheirMutations) {
  DocumentGenerator generator(kSeed);
  std::size_t valid = 0;
  for (std::size_t i = 0; i < kGenerated; ++i) {
    const std::string document = generator.document();
    // Counted in the byte form, which every document runs in.
    if (parse_json_text(document, JsonForm::Bytes).ok()) ++valid;
    expect_agrees(document, document);
    for (std::size_t m = 0; m < kMutations; ++m) {
      const std::string mutated = generator.mutated(document);
      expect_agrees(mutated, mutated);
    }
  }
  // Most generated documents are valid, so that the texts are compared and not only failures.
  EXPECT_GT(valid, kGenerated / 2);
}

// ---- The cap of a cell text.

constexpr std::size_t kText = std::size_t{64} << 10;

// `text` between double quotes. Appended in place: GCC 12 warns (-Wrestrict) of the copy that
// "\"" + a long temporary inlines, where none overlaps.
std::string json_string_of(std::string_view text) {
  // json_string_of("ab") is "\"ab\"".
  std::string document = "\"";
  document.append(text);
  document.push_back('"');
  return document;
}

// array_of("0", 3) is "[0,0,0]"; a count of 0 gives "[]".
std::string array_of(std::string_view element, std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += element;
  }
  return text + "]";
}

// Near the cap the scan stops where the tree stops: both texts are the same, past it.
TEST(JsonCompactTextTest, StopsAtTheCapAsTheTree) {
  // 64 Ki escapes of byte 01. The writer writes each back as the same six bytes, so the string
  // alone holds 384 KiB of text.
  const std::string long_string = "\"" + testing::repeated("\\u0001", kText) + "\"";
  const std::string documents[] = {
      long_string,
      array_of("0", kText),
      array_of(long_string, 3),
      "{\"a\":" + array_of("[1,2]", kText) + ",\"b\":{\"c\":" + long_string + "},\"d\":[]}",
      "{" + long_string + ":[1,2],\"b" + long_string.substr(1) + ":" + long_string + "}",
      repeated_members(kText / 2, 0),
  };
  std::string out;
  // Reserved once, so the buffer's room for text past the cap is set before any case runs.
  out.reserve(kCellTextCap + kCellTextStopSlack);
  for (const std::string& document : documents) {
    for (const std::size_t room : {std::size_t{0}, kText / 2, 3 * kText, 7 * kText}) {
      // The head leaves `room` bytes below the cap: none at all, 32 KiB, 192 KiB or 448 KiB.
      const std::size_t head = kCellTextCap - room;
      out.resize(head, 'x');
      const JsonResult<testing::JsonNode> parsed =
          testing::parse_json_tree(document, JsonForm::Bytes);
      ASSERT_TRUE(parsed.ok());
      testing::append_json_tree_compact(out, *parsed);
      // The tree's text is kept, then the head is restored, so both routes start from the same
      // head.
      const std::string tree = out.substr(head);
      out.resize(head);
      ASSERT_TRUE(append_json_compact_text(out, document, JsonForm::Bytes).ok());
      // EXPECT_TRUE on == keeps a failure from printing texts hundreds of KiB long; the message
      // names the case instead.
      EXPECT_TRUE(out.substr(head) == tree) << document.substr(0, 40) << " room " << room;
    }
  }
}

// Past the cap the rest is still read: an invalid document fails however long.
TEST(JsonCompactTextTest, RefusesAnInvalidDocumentWhoseTextPassedTheCap) {
  // Invalid after a long valid stretch: a trailing comma, bytes that are no UTF-8 inserted deep in
  // an array, a second array nested one level deeper than the first, and an out-of-range number
  // after a long member.
  const std::string documents[] = {
      array_of("0", kText) + ",",
      array_of("\"a\"", kText).insert(kText, "\"\xff\""),
      "[" + nested(127, "") + "," + array_of("0", kText) + "," + nested(128, "") + "]",
      "{\"a\":" + array_of("1", kText) + ",\"b\":1e999}",
  };
  std::string out;
  out.reserve(kCellTextCap + kCellTextStopSlack);
  for (const std::string& document : documents) {
    // Only 64 KiB of room, so each document's text has passed the cap before the failure is read.
    const std::size_t head = kCellTextCap - kText;
    out.resize(head, 'x');
    const JsonResult<testing::JsonNode> parsed =
        testing::parse_json_tree(document, JsonForm::Bytes);
    ASSERT_FALSE(parsed.ok());
    const JsonResult<void> written = append_json_compact_text(out, document, JsonForm::Bytes);
    ASSERT_FALSE(written.ok());
    // The failure must be the tree's own, with the same text, line and column, found past the cap.
    EXPECT_EQ(written.error(), parsed.error());
    // After a failure, the bytes written past the cap are gone too.
    EXPECT_EQ(out.size(), head);
  }
}

// A repeated name counts for the text it leaves: below the cap the texts agree however much
// was superseded; a text that passed the cap stays past it.
TEST(JsonCompactTextTest, RepeatedNamesNearTheCap) {
  // A 128 KiB string, twice the unit, used three times as a value that a later "a" supersedes.
  const std::string long_string = "\"" + testing::repeated("s", 2 * kText) + "\"";
  const std::string superseded = "{\"a\":" + long_string + ",\"b\":1,\"a\":" + long_string +
                                 ",\"a\":" + long_string + ",\"a\":2}";
  std::string out;
  out.reserve(kCellTextCap + kCellTextStopSlack);
  // 192 KiB of room. The first long string fits, and its supersession takes it out of what stays,
  // so the text resolves to the first place of "a" with its last value, then "b".
  const std::size_t head = kCellTextCap - 3 * kText;
  out.resize(head, 'x');
  ASSERT_TRUE(append_json_compact_text(out, superseded, JsonForm::Bytes).ok());
  EXPECT_EQ(out.substr(head), "{\"a\":2,\"b\":1}");
  // With only 64 KiB of room, the first long string passes the cap before anything supersedes it.
  // The text stays where the writer stopped, past the cap.
  out.resize(kCellTextCap - kText, 'x');
  ASSERT_TRUE(append_json_compact_text(out, superseded, JsonForm::Bytes).ok());
  EXPECT_GT(out.size(), kCellTextCap);
}

// Superseded members move the stop past the cap by as much as they hold, so that what stays of
// the text stops where the tree's does (RepeatedNamesNearTheCap), up to twice the room of a row.
TEST(JsonCompactTextTest, SupersededMembersMoveTheStopUpToTheirBound) {
  // The stop may never pass twice the room of a row, however much was superseded.
  constexpr std::size_t kBound = 2 * kCellTextRoom;
  EXPECT_EQ(compact_text_stop(0), kCellTextCap);
  // Below the bound, the stop is the cap plus the superseded bytes: 1000 superseded bytes give cap
  // + 1000.
  EXPECT_EQ(compact_text_stop(1000), kCellTextCap + 1000);
  EXPECT_EQ(compact_text_stop(kBound - kCellTextCap - 1), kBound - 1);
  EXPECT_EQ(compact_text_stop(kBound - kCellTextCap), kBound);
  EXPECT_EQ(compact_text_stop(kBound), kBound);
  // A plain sum would wrap here; the result is still the bound.
  EXPECT_EQ(compact_text_stop(std::numeric_limits<std::size_t>::max() - kCellTextCap), kBound);
}

// The shared helper runs each case with the scan as the writer. Each case gives a name, a document
// and two numbers that the helper checks.
TEST(JsonCompactTextTest, StopsPastTheCellTextCap) {
  const testing::CapCase<std::string> cases[] = {
      {"a string of 64 KiB of 01, six bytes each escaped",
       "\"" + testing::repeated("\\u0001", kText) + "\"", kText / 2, 7},
      {"an array of 32 Ki zeros", array_of("0", kText / 2), kText / 2, 3},
      {"an object of arrays", "{\"a\":" + array_of("[0,1]", kText / 2) + ",\"b\":[1]}", kText / 2,
       12},
      {"arrays 127 deep around a string", nested(127, "\"" + std::string(kText, 's') + "\""),
       kText / 2, 129},
  };
  testing::expect_stops_past_the_cell_text_cap<std::string>(
      cases, [](std::string& out, const std::string& document) {
        ASSERT_TRUE(append_json_compact_text(out, document, JsonForm::Bytes).ok());
      });
}

// 4 MiB. The string case holds 2 Mi escapes of byte 01, which is 12 MiB of input and of written
// text.
TEST(JsonCompactTextTest, MovesALongTextIntoItsRoom) {
  constexpr std::size_t kLong = std::size_t{4} << 20;
  const testing::GrowCase<std::string> cases[] = {
      {"a string of 2 MiB of 01, six bytes each escaped",
       json_string_of(testing::repeated("\\u0001", kLong / 2))},
      {"an array of 4 Mi zeros", array_of("0", kLong)},
  };
  testing::expect_long_text_moved_into_its_room<std::string>(
      cases, [](std::string& out, const std::string& document) {
        ASSERT_TRUE(append_json_compact_text(out, document, JsonForm::Bytes).ok());
      });
}

}  // namespace
}  // namespace velmoran
