#include "common/data_type/json_value.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmoran {
namespace {

std::string round_trip(std::string_view text, JsonForm form = JsonForm::Text) {
  const auto parsed = parse_json_text(text, form);
  if (!parsed.ok()) return "error: " + json_error_display(parsed.error());
  return json_compact_text(parsed->document);
}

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
    EXPECT_EQ(round_trip(text, JsonForm::Bytes), compact) << text;
  }
}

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
    EXPECT_EQ(round_trip(bytes, JsonForm::Bytes), expected) << bytes;
  }
}

TEST(JsonValueTest, NestingLimit) {
  const std::string deepest = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse_json_text(deepest, JsonForm::Text).ok());
  const std::string too_deep = std::string(128, '[') + std::string(128, ']');
  const auto parsed = parse_json_text(too_deep, JsonForm::Text);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(json_error_display(parsed.error()), "recursion limit exceeded at line 1 column 128");
  std::string nested_objects;
  for (int i = 0; i < 128; ++i) nested_objects += "{\"a\":";
  EXPECT_FALSE(parse_json_text(nested_objects, JsonForm::Text).ok());
}

TEST(JsonValueTest, NonFiniteDoublesWriteNull) {
  const JsonNode node{JsonArray{JsonNode{JsonNumber(std::numeric_limits<double>::infinity())},
                                JsonNode{JsonNumber(std::numeric_limits<double>::quiet_NaN())}}};
  EXPECT_EQ(json_compact_text(node), "[null,null]");
}

}  // namespace
}  // namespace velmoran
