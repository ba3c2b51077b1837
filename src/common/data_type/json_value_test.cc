/*
 * Tests JSON parsing into a JsonValue's compact text. parse_json_text is checked on whitespace,
 * member order, repeated names, numbers, escapes and failure messages, in both the Text and Bytes
 * forms. The Bytes form's UTF-8 checks, the 127-level nesting limit and the null written for
 * non-finite doubles are checked as well. The last test feeds each document as a JSON string and
 * as a MessagePack str 32. It requires parse_json_value, shown through display_value, to give
 * exactly the text and failures that a parse into testing::parse_json_tree, written compact,
 * gives.
 */
#include "common/data_type/json_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec/json_scalar.h"
#include "common/codec/msgpack_error.h"
#include "common/codec/msgpack_text.h"
#include "common/data_type/value.h"
#include "common/data_type/value_text.h"
#include "support/json_tree_test_util.h"

namespace velmoran {

// Lets gtest print a MessagePackError by its message text when an EXPECT on Payload::error fails.
void PrintTo(const MessagePackError& error, std::ostream* os) {
  *os << message_pack_error_text(error);
}

namespace {

std::string round_trip(std::string_view text, JsonForm form = JsonForm::Text) {
  const auto parsed = parse_json_text(text, form);
  // Folds a failure into a string with an "error: " prefix, so good and bad cases are compared the
  // same way.
  if (!parsed.ok()) return "error: " + json_error_display(parsed.error());
  return parsed->text;
}

// The number cases show the integer bounds. 18446744073709551615 (u64 max) and
// -9223372036854775808 (i64 min) stay as written. 18446744073709551616, one past u64 max, becomes
// the double 1.8446744073709552e19. -0 and 2e0 become doubles, -0.0 and 2.0.
TEST(JsonValueTest, CompactTextKeepsMemberOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"  {\"b\": 1, \"a\": [true, false, null]}  ", R"({"b":1,"a":[true,false,null]})"},
      {"\t\r\n\"x\"\n", R"("x")"},
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},  // a repeated name keeps its place
      {"[]", "[]"},
      {"{}", "{}"},
      {"[-0, -5, 18446744073709551615, -9223372036854775808]",
       "[-0.0,-5,18446744073709551615,-9223372036854775808]"},
      {"[18446744073709551616, 1.5, 2e0, 1e16, 0.00001, 1.5e-7, -0.0]",
       "[1.8446744073709552e19,1.5,2.0,1e16,0.00001,1.5e-7,-0.0]"},
      {"[1e-400, -1e-400, 0e999999]", "[0.0,-0.0,0.0]"},  // too small for a double: zero
      {R"("q\"b\\s\/ \b\f\n\r\t \u0001 \u00e9 \ud83d\ude00")",
       "\"q\\\"b\\\\s/ \\b\\f\\n\\r\\t \\u0001 \xc3\xa9 \xf0\x9f\x98\x80\""},
  };
  for (const auto& [text, compact] : cases) {
    EXPECT_EQ(round_trip(text), compact) << text;
    // For input that is valid UTF-8, the Bytes form must give the same text as the Text form.
    EXPECT_EQ(round_trip(text, JsonForm::Bytes), compact) << text;
  }
}

// Positions point at the byte where scanning stopped. "1 2" fails at column 3, the second value.
// The empty input fails at column 0.
TEST(JsonValueTest, Failures) {
  const std::pair<const char*, const char*> cases[] = {
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"[1\n,x]", "expected value at line 2 column 2"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"a\nb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1e999", "number out of range at line 1 column 5"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(round_trip(text), std::string("error: ") + message) << text;
    // Each failure is also required to read the same in the Bytes form.
    EXPECT_EQ(round_trip(text, JsonForm::Bytes), std::string("error: ") + message) << text;
  }
}

// Bytes that are no UTF-8 fail in a key or a string value, at the string's closing quote,
// also when they follow an escape; outside strings they are no JSON at all.
TEST(JsonValueTest, ByteFormChecksEveryString) {
  const std::pair<const char*, const char*> cases[] = {
      {"[\"a\xff\"]", "error: invalid unicode code point at line 1 column 5"},
      {"{\"\xc3\":1}", "error: invalid unicode code point at line 1 column 4"},
      {"[\n\"\\u00e9\xed\xa0\x80\"]", "error: invalid unicode code point at line 2 column 11"},
      {"\xff", "error: expected value at line 1 column 1"},
      {"{\"\xc3\xa9\":\"\xf0\x9f\x98\x80\"}", "{\"\xc3\xa9\":\"\xf0\x9f\x98\x80\"}"},
  };
  for (const auto& [bytes, expected] : cases) {
    // Only the Bytes form is run here, since the Text form is for input already known to be UTF-8.
    EXPECT_EQ(round_trip(bytes, JsonForm::Bytes), expected) << bytes;
  }
}

TEST(JsonValueTest, NestingLimit) {
  // 127 opening brackets is the deepest allowed. One more fails at column 128, the 128th '['.
  const std::string deepest = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse_json_text(deepest, JsonForm::Text).ok());
  const std::string too_deep = std::string(128, '[') + std::string(128, ']');
  const auto parsed = parse_json_text(too_deep, JsonForm::Text);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(json_error_display(parsed.error()), "recursion limit exceeded at line 1 column 128");
  std::string nested_objects;
  for (int i = 0; i < 128; ++i) nested_objects += "{\"a\":";
  // The nesting budget holds for objects too, though only failure is required, not which message.
  EXPECT_FALSE(parse_json_text(nested_objects, JsonForm::Text).ok());
}

TEST(JsonValueTest, NonFiniteDoublesWriteNull) {
  std::string out;
  append_json_double(out, std::numeric_limits<double>::infinity());
  out.push_back(',');
  append_json_double(out, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(out, "null,null");
}

// What a reader of a Json payload gives: the text the value shows, or its failure.
template <typename Error>
struct Payload {
  // Exactly one of shown and error is set by each by_tree and by_text.
  std::optional<std::string> shown;
  std::optional<Error> error;
};

// The payload as the tree once read it: the reader's string parsed whole into a tree and
// written compact from it, or the inner failure told as the reader tells it.
Payload<JsonError> by_tree(JsonReader& reader) {
  // A reader failure, such as a payload that is no string, is returned as it is.
  JsonResult<std::string_view> text = read_json_str(reader);
  if (!text.ok()) return {std::nullopt, std::move(text).error()};
  JsonResult<testing::JsonNode> tree = testing::parse_json_tree(*text, JsonForm::Text);
  // The inner failure's display text becomes a failure of the reader at its last read. This is the
  // form parse_json_value is required to match.
  if (!tree.ok()) return {std::nullopt, reader.error_at_last(json_error_display(tree.error()))};
  std::string shown;
  testing::append_json_tree_compact(shown, *tree);
  return {std::move(shown), std::nullopt};
}

Payload<MessagePackError> by_tree(MsgpackInput& input) {
  MpResult<std::string_view> text = read_text(input);
  if (!text.ok()) return {std::nullopt, std::move(text).error()};
  JsonResult<testing::JsonNode> tree = testing::parse_json_tree(*text, JsonForm::Text);
  if (!tree.ok()) {
    // From MessagePack, an inner failure becomes an Invalid failure carrying the same display
    // text.
    return {std::nullopt, MessagePackError::invalid(json_error_display(tree.error()))};
  }
  std::string shown;
  testing::append_json_tree_compact(shown, *tree);
  return {std::move(shown), std::nullopt};
}

// The payload as it is read now, shown as a cell shows the value.
template <typename Input>
auto by_text(Input& input) {
  // The result is shown through a Json-kind Value as a cell shows it. So cell display must equal
  // the tree's compact text.
  auto read = parse_json_value(input);
  using Error = std::remove_cvref_t<decltype(read.error())>;
  if (!read.ok()) return Payload<Error>{std::nullopt, std::move(read).error()};
  return Payload<Error>{display_value(Value::make<ValueKind::Json>(std::move(read).value())),
                        std::nullopt};
}

// The document as a JSON string and as a MessagePack str 32.
std::string json_payload(std::string_view document) {
  std::string payload;
  // A stop of size_t max means the payload is never cut, whatever the document's length.
  append_json_string(payload, document, std::numeric_limits<std::size_t>::max());
  return payload;
}

std::string msgpack_payload(std::string_view document) {
  // A str 32 header is 0xdb and then the length in four big-endian bytes. A 300-byte document
  // gives 00 00 01 2c.
  std::string payload = "\xdb";
  for (int shift = 24; shift >= 0; shift -= 8) {
    payload.push_back(static_cast<char>((document.size() >> shift) & 0xff));
  }
  return payload.append(document);
}

std::vector<std::string> payload_documents() {
  // 40 members named k0 to k22 in turn (i % 23), so k0 to k16 repeat. A last k0 holds an object
  // with its own repeated x, to test later values taking earlier places.
  std::string many_names = "{";
  for (int i = 0; i < 40; ++i)
    many_names += "\"k" + std::to_string(i % 23) + "\":" + std::to_string(i) + ",";
  many_names += "\"k0\":{\"x\":1,\"x\":[2]}}";
  return {
      "[0,1,2]",
      "  {\"b\": 1, \"a\": [true, false, null]}  ",
      R"({"a":1,"b":2,"a":3})",
      R"({"a":{"x":1,"x":2},"b":[],"a":[{"y":1,"y":[2,{"z":0,"z":-0}]}]})",
      many_names,
      "[-0, -0.0, 0, -5, 18446744073709551615, 18446744073709551616, -9223372036854775808]",
      "[-9223372036854775809, 1e0, 2.50, 1e16, 1.5e-7, 1e-400, 123456789012345678901234567890]",
      R"("q\"b\\s\/ \b\f\n\r\t \u0001 \u00e9 \ud83d\ude00")",
      "\"\xc3\xa9\xf0\x9f\x98\x80\"",
      std::string(127, '[') + std::string(127, ']'),
      std::string(128, '[') + std::string(128, ']'),
      std::string(63, '[') + "{\"a\":" + std::string(63, '[') + std::string(63, ']') + "}" +
          std::string(63, ']'),
      "{",
      "1 2",
      "[1,]",
      "",
      "nul",
      "{1:2}",
      "01",
      "1.",
      "1e999",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "[1]x",
      "{\"a\" 1}",
      "\"a\xff\"",
  };
}

// A Json payload of a typed text (a schema record's value, a catalog value, a typed cell) is
// written from its bytes as they are read: the same text as the tree showed, and the same
// failures, from JSON and from MessagePack.
TEST(JsonValueTest, APayloadShowsWhatItsTreeShowed) {
  // The list holds failing documents too, so failures are compared as well as texts.
  for (const std::string& document : payload_documents()) {
    const std::string json = json_payload(document);
    // Two readers over the same bytes, because each one consumes its input.
    JsonReader json_text(json, JsonForm::Bytes);
    JsonReader json_tree(json, JsonForm::Bytes);
    const Payload<JsonError> from_json = by_text(json_text);
    const Payload<JsonError> json_expected = by_tree(json_tree);
    EXPECT_EQ(from_json.shown, json_expected.shown) << document;
    EXPECT_EQ(from_json.error, json_expected.error) << document;

    const std::string msgpack = msgpack_payload(document);
    MsgpackInput msgpack_text(msgpack);
    MsgpackInput msgpack_tree(msgpack);
    const Payload<MessagePackError> from_msgpack = by_text(msgpack_text);
    const Payload<MessagePackError> msgpack_expected = by_tree(msgpack_tree);
    EXPECT_EQ(from_msgpack.shown, msgpack_expected.shown) << document;
    EXPECT_EQ(from_msgpack.error, msgpack_expected.error) << document;
  }
}

}  // namespace
}  // namespace velmoran
