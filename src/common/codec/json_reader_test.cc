/*
 * Tests for the JSON scanner and the readers built on it. Each case goes through outcome, which
 * reads one value and then requires the end of the input, and compares the result with the printed
 * value or the written error form, `Error("text", line: L, column: C)`. Most tables run under both
 * input forms, so a case must give the same text whether or not decoded strings are checked for
 * UTF-8. Positions are worked from the header's rule: the column counts bytes up to and including
 * the byte the failure points at, and a consumed newline starts a new line.
 */
#include "common/codec/json_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec/json_list.h"
#include "common/codec/json_scalar.h"
#include "common/text/float_text.h"

namespace velmoran {
namespace {

// Every table looped over kForms must agree across both forms; only the UTF-8 test below relies on
// the forms differing.
constexpr JsonForm kForms[] = {JsonForm::Text, JsonForm::Bytes};

// Reads one value with `read` (reader → JsonResult) and then the end of the input: the
// value printed by `print`, or the error's written form.
template <typename Read, typename Print>
std::string outcome(std::string_view input, JsonForm form, Read read, Print print) {
  JsonReader reader(input, form);
  auto value = read(reader);
  if (!value.ok()) return json_error_written(value.error());
  // Runs only after the value succeeded, so a value's own failure always wins over trailing bytes;
  // for "1x" the number 1 is read and this check fails at column 2, the `x`.
  JsonResult<void> end = reader.expect_end();
  if (!end.ok()) return json_error_written(end.error());
  return print(*value);
}

// Integers print their exact value, while floats go through the JSON writer's float layout, so
// "-0" prints as "float -0.0" and "1E5" as "float 100000.0".
std::string number_text(const JsonNumberToken& number) {
  switch (number.kind) {
    case JsonNumberToken::Kind::Unsigned:
      return fmt::format("unsigned {}", number.unsigned_value);
    case JsonNumberToken::Kind::Signed:
      return fmt::format("signed {}", number.signed_value);
    // Breaks out of the switch so the float formatting below is shared rather than written inside
    // the case.
    case JsonNumberToken::Kind::Float:
      break;
  }
  std::string text = "float ";
  append_float_json(text, number.float_value);
  return text;
}

JsonResult<JsonNumberToken> read_number_token(JsonReader& reader) {
  // The peeked byte is ignored; read_number meets the end of input or a wrong first byte itself
  // and reports it.
  reader.peek_token();
  return reader.read_number();
}

JsonResult<std::string> read_string_token(JsonReader& reader) {
  reader.peek_token();
  // Copied into a std::string because a string with escapes is a view into the reader's scratch
  // buffer, which the next string read overwrites.
  TRY_ASSIGN(const std::string_view text, reader.read_string());
  return std::string(text);
}

// Returns a dummy bool only because outcome needs a value to hand to its printer.
JsonResult<bool> skip(JsonReader& reader) {
  TRY(reader.skip_value());
  return true;
}

std::string shown(const std::string& text) { return "ok " + text; }
std::string shown_skip(bool) { return "skipped"; }

struct Case {
  std::string_view input;
  std::string_view expected;
};

TEST(JsonReader, NumbersAtEveryClassBoundary) {
  // Worked positions: "1e400" fails at column 5, the last byte of the literal; "01" fails at
  // column 2, the byte after a leading zero; "1." ends early and points at column 2, the last byte
  // of the input. 18446744073709551616 is one past the unsigned range and -9223372036854775809 one
  // past the signed range, so both become floats.
  const Case cases[] = {
      {"0", "unsigned 0"},
      {"18446744073709551615", "unsigned 18446744073709551615"},
      {"18446744073709551616", "float 1.8446744073709552e19"},
      {"-1", "signed -1"},
      {"-9223372036854775808", "signed -9223372036854775808"},
      {"-9223372036854775809", "float -9.223372036854776e18"},
      {"-0", "float -0.0"},
      {"1.5", "float 1.5"},
      {"1E5", "float 100000.0"},
      {"2e-3", "float 0.002"},
      {"1e-400", "float 0.0"},
      {" \t\r\n7", "unsigned 7"},
      {"1e400", R"(Error("number out of range", line: 1, column: 5))"},
      {"-1.5e400", R"(Error("number out of range", line: 1, column: 8))"},
      {"01", R"(Error("invalid number", line: 1, column: 2))"},
      {"-01", R"(Error("invalid number", line: 1, column: 3))"},
      {"-x", R"(Error("invalid number", line: 1, column: 2))"},
      {"1.x", R"(Error("invalid number", line: 1, column: 3))"},
      {"1e+x", R"(Error("invalid number", line: 1, column: 4))"},
      {"-", R"(Error("EOF while parsing a value", line: 1, column: 1))"},
      {"1.", R"(Error("EOF while parsing a value", line: 1, column: 2))"},
      {"1e", R"(Error("EOF while parsing a value", line: 1, column: 2))"},
      {"1E-", R"(Error("EOF while parsing a value", line: 1, column: 3))"},
      {"1x", R"(Error("trailing characters", line: 1, column: 2))"},
  };
  for (const JsonForm form : kForms) {
    for (const Case& c : cases) {
      EXPECT_EQ(outcome(c.input, form, read_number_token, number_text), c.expected) << c.input;
    }
  }
}

TEST(JsonReader, FloatsAreNamedInTheJsonWritersLayout) {
  // The cases bracket where the layout turns to exponent form: 1e15 is written out in full and
  // 1e16 is not; 0.00001 is written out and 1.5e-7 is not.
  const std::pair<double, std::string_view> cases[] = {
      {100, "floating point `100.0`"},
      {12.34, "floating point `12.34`"},
      {0.001234, "floating point `0.001234`"},
      {0.00001, "floating point `0.00001`"},
      {1e15, "floating point `1000000000000000.0`"},
      {1e16, "floating point `1e16`"},
      {1.5e-7, "floating point `1.5e-7`"},
      {-0.0, "floating point `-0.0`"},
  };
  for (const auto& [value, expected] : cases) {
    // Only kind and float_value matter to json_number_found_text for a float, so the integer
    // fields stay zero.
    JsonNumberToken number;
    number.kind = JsonNumberToken::Kind::Float;
    number.float_value = value;
    EXPECT_EQ(json_number_found_text(number), expected);
  }
}

TEST(JsonReader, StringsWithEveryEscape) {
  const Case cases[] = {
      {R"("")", "ok "},
      {R"("plain")", "ok plain"},
      {R"("\"\\\/\b\f\n\r\t")", "ok \"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "ok A\u00e9\u20ac"},
      {R"("a\ud83d\ude00b")", "ok a\U0001F600b"},
      {R"("\u0000")", std::string_view("ok \0", 4)},
      {R"("\udc00")", R"(Error("lone leading surrogate in hex escape", line: 1, column: 7))"},
      {R"("\ud800")", R"(Error("unexpected end of hex escape", line: 1, column: 8))"},
      {R"("\ud800\x")", R"(Error("unexpected end of hex escape", line: 1, column: 9))"},
      {R"("\ud800\u0041")",
       R"(Error("lone leading surrogate in hex escape", line: 1, column: 13))"},
      {R"("\ud800)", R"(Error("EOF while parsing a string", line: 1, column: 7))"},
      {R"("\q")", R"(Error("invalid escape", line: 1, column: 3))"},
      {R"("\u12G4")", R"(Error("invalid escape", line: 1, column: 7))"},
      {R"("\u12)", R"(Error("EOF while parsing a string", line: 1, column: 5))"},
      {R"("abc)", R"(Error("EOF while parsing a string", line: 1, column: 4))"},
      {R"("\)", R"(Error("EOF while parsing a string", line: 1, column: 2))"},
      {"\"a\x01\"",
       R"(Error("control character (\\u0000-\\u001F) found while parsing a string", line: 1, )"
       R"(column: 3))"},
      {"\"a\nb\"",
       R"(Error("control character (\\u0000-\\u001F) found while parsing a string", line: 2, )"
       R"(column: 0))"},
  };
  for (const JsonForm form : kForms) {
    for (const Case& c : cases) {
      EXPECT_EQ(outcome(c.input, form, read_string_token, shown), c.expected) << c.input;
    }
  }
}

// Bytes that are no UTF-8 fail a decoded string from byte input at its closing quote, and
// pass inside a skipped value; text input is UTF-8 by contract and never checks.
TEST(JsonReader, DecodedStringsFromBytesAreUtf8) {
  // Each entry is a complete quoted string whose closing quote is its last byte.
  const std::string_view invalid[] = {
      "\"\xff\"",          // a byte that never starts a character
      "\"\xc3\x28\"",      // a lead byte without its continuation
      "\"\xc0\xaf\"",      // an overlong form of '/'
      "\"\xed\xa0\x80\"",  // an encoded surrogate
      "\"\xc3\\u0041\"",   // broken by an escape: checked after decoding
  };
  for (const std::string_view input : invalid) {
    const std::string error =
        fmt::format(R"(Error("invalid unicode code point", line: 1, column: {}))", input.size());
    EXPECT_EQ(outcome(input, JsonForm::Bytes, read_string_token, shown), error);
    // The same bytes inside a skipped array pass, since skip_value does not check strings for
    // UTF-8.
    EXPECT_EQ(outcome(fmt::format("[{}]", input), JsonForm::Bytes, skip, shown_skip), "skipped");
  }
  // A well-formed two-byte sequence passes under the Bytes form and comes back unchanged.
  EXPECT_EQ(outcome("\"\xc3\xa9\"", JsonForm::Bytes, read_string_token, shown), "ok \xc3\xa9");
}

TEST(JsonReader, LiteralsAndPositionsAcrossLines) {
  // A literal is checked letter by letter. "nul" runs out at column 3, "nulx" fails at the `x`
  // (column 4) and "tRue" at the `R` (column 2). Form feed is not JSON whitespace, so "\f1" fails
  // at column 1. An empty input has consumed nothing, giving column 0.
  const Case cases[] = {
      {"null", "skipped"},
      {"nul", R"(Error("EOF while parsing a value", line: 1, column: 3))"},
      {"nulx", R"(Error("expected ident", line: 1, column: 4))"},
      {"tRue", R"(Error("expected ident", line: 1, column: 2))"},
      {"[\n\n\n  x]", R"(Error("expected value", line: 4, column: 3))"},
      {"[1,\n", R"(Error("EOF while parsing a value", line: 2, column: 0))"},
      {"", R"(Error("EOF while parsing a value", line: 1, column: 0))"},
      {"\f1", R"(Error("expected value", line: 1, column: 1))"},
  };
  // Text form only: none of these cases contain strings, so the form cannot change their results.
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(c.input, JsonForm::Text, skip, shown_skip), c.expected) << c.input;
  }
}

TEST(JsonReader, SkippedValuesAreCheckedForSyntaxOnly) {
  // The first case holds 1e400 and a lone surrogate, which read_number and read_string would
  // reject, yet it is skipped because skipping checks syntax only. "[1] [" fails at column 5:
  // after the value is complete, the stray bracket is never parsed as a value.
  const Case cases[] = {
      {R"({"a": [1, {"b": null}], "": 1e400, "c": "\ud800"})", "skipped"},
      {R"([[], {}, [[]], -0, "x", true, false])", "skipped"},
      {"[1,]", R"(Error("trailing comma", line: 1, column: 4))"},
      {"[1 2]", R"(Error("expected `,` or `]`", line: 1, column: 4))"},
      {"[,1]", R"(Error("expected value", line: 1, column: 2))"},
      {"[", R"(Error("EOF while parsing a list", line: 1, column: 1))"},
      {"[1", R"(Error("EOF while parsing a list", line: 1, column: 2))"},
      {"{", R"(Error("EOF while parsing an object", line: 1, column: 1))"},
      {R"({"a" 1})", R"(Error("expected `:`", line: 1, column: 6))"},
      {R"({"a")", R"(Error("EOF while parsing an object", line: 1, column: 4))"},
      {"{1: 2}", R"(Error("key must be a string", line: 1, column: 2))"},
      {R"({"a": 1,})", R"(Error("trailing comma", line: 1, column: 9))"},
      {R"({"a": 1, 2})", R"(Error("key must be a string", line: 1, column: 10))"},
      {R"({"a": 1,)", R"(Error("EOF while parsing a value", line: 1, column: 8))"},
      {R"({"a": 1 "b": 2})", R"(Error("expected `,` or `}`", line: 1, column: 9))"},
      {R"({"a": 1)", R"(Error("EOF while parsing an object", line: 1, column: 7))"},
      {R"(["\q"])", R"(Error("invalid escape", line: 1, column: 4))"},
      {R"(["\u12G4"])", R"(Error("invalid escape", line: 1, column: 8))"},
      {"[01]", R"(Error("invalid number", line: 1, column: 3))"},
      {"[\"a\x01\"]",
       R"(Error("control character (\\u0000-\\u001F) found while parsing a string", line: 1, )"
       R"(column: 4))"},
      {R"(["\udc00", "\ud800\u0041"])", "skipped"},
      {"[1] [", R"(Error("trailing characters", line: 1, column: 5))"},
  };
  for (const JsonForm form : kForms) {
    for (const Case& c : cases) {
      EXPECT_EQ(outcome(c.input, form, skip, shown_skip), c.expected) << c.input;
    }
  }
}

TEST(JsonReader, SkipsDeepNestingWithoutRecursion) {
  // 100000 levels is far beyond the nesting budget of 128, which skipping does not draw on, and
  // deep enough to overflow a recursive skipper's stack; the open brackets are kept in the scratch
  // buffer instead.
  constexpr std::size_t kDepth = 100000;
  const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_EQ(outcome(arrays, JsonForm::Bytes, skip, shown_skip), "skipped");
  std::string objects;
  for (std::size_t i = 0; i < kDepth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(kDepth, '}');
  EXPECT_EQ(outcome(objects, JsonForm::Text, skip, shown_skip), "skipped");
  // An unclosed run of brackets fails at the last byte of the input, column kDepth.
  EXPECT_EQ(outcome(std::string(kDepth, '['), JsonForm::Text, skip, shown_skip),
            fmt::format(R"(Error("EOF while parsing a list", line: 1, column: {}))", kDepth));
}

// A list of lists, to open one level per bracket.
struct Nest {
  // A vector of its own incomplete type, which std::vector allows as a member since C++17.
  std::vector<Nest> inner;
};

// Recurses through read_json_list, so each bracket level is both a C++ call and one unit taken
// from the reader's nesting budget.
JsonResult<Nest> read_nest(JsonReader& reader) {
  // The extra parentheses keep the comma in the template argument list from splitting the macro's
  // arguments.
  TRY_ASSIGN(std::vector<Nest> inner, (read_json_list<Nest, read_nest>(reader)));
  return Nest{std::move(inner)};
}

TEST(JsonReader, NestingBudgetAllowsLevelsUpTo127) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // 127 levels use 127 of the 128 units, leaving one, so the read succeeds.
  EXPECT_EQ(outcome(nested(127), JsonForm::Text, read_nest, [](const Nest&) { return "ok"; }),
            "ok");
  // Entering the 128th level would leave no budget; the failure points at that bracket, which is
  // not yet consumed, hence column 128.
  EXPECT_EQ(outcome(nested(128), JsonForm::Text, read_nest, [](const Nest&) { return "ok"; }),
            R"(Error("recursion limit exceeded", line: 1, column: 128))");
}

TEST(JsonReader, ScalarFieldsTakeTheirKindAndRange) {
  const auto number = [](auto zero) {
    // `zero` only carries its type into the template argument; its value is never used.
    return [](JsonReader& reader) { return read_json_number<decltype(zero)>(reader); };
  };
  const auto print = [](auto value) { return fmt::format("ok {}", value); };
  const auto print_float = [](auto value) { return "ok " + float_debug(value); };
  EXPECT_EQ(outcome("2147483647", JsonForm::Text, number(std::int32_t{}), print), "ok 2147483647");
  // The rows contrast two failures. An integer outside the target range is an "invalid value"
  // (2147483648 for i32). A number the scanner classified as a float is an "invalid type" even
  // when it is integral: 18446744073709551616, 1e2 and -0.
  EXPECT_EQ(outcome("2147483648", JsonForm::Text, number(std::int32_t{}), print),
            R"(Error("invalid value: integer `2147483648`, expected i32", line: 1, column: 10))");
  EXPECT_EQ(outcome("-1", JsonForm::Text, number(std::uint64_t{}), print),
            R"(Error("invalid value: integer `-1`, expected u64", line: 1, column: 2))");
  EXPECT_EQ(
      outcome("9223372036854775808", JsonForm::Text, number(std::int64_t{}), print),
      R"(Error("invalid value: integer `9223372036854775808`, expected i64", line: 1, column: )"
      R"(19))");
  EXPECT_EQ(
      outcome("18446744073709551616", JsonForm::Text, number(std::int64_t{}), print),
      R"(Error("invalid type: floating point `1.8446744073709552e19`, expected i64", line: 1, )"
      R"(column: 20))");
  EXPECT_EQ(outcome("1e2", JsonForm::Text, number(std::uint8_t{}), print),
            R"(Error("invalid type: floating point `100.0`, expected u8", line: 1, column: 3))");
  EXPECT_EQ(outcome("-0", JsonForm::Text, number(std::int32_t{}), print),
            R"(Error("invalid type: floating point `-0.0`, expected i32", line: 1, column: 2))");
  // Float targets accept any number. For f32, 1e39 rounds to inf, -1e-46 to -0.0, and 16777217 to
  // 16777216, the nearest float.
  EXPECT_EQ(outcome("3", JsonForm::Text, number(double{}), print_float), "ok 3.0");
  EXPECT_EQ(outcome("1e39", JsonForm::Text, number(float{}), print_float), "ok inf");
  EXPECT_EQ(outcome("-1e-46", JsonForm::Text, number(float{}), print_float), "ok -0.0");
  EXPECT_EQ(outcome("16777217", JsonForm::Text, number(float{}), print_float), "ok 16777216.0");
  // A scalar is read in full to name it, so " null" points at column 5, its last byte. An array or
  // object is refused before any of it is consumed, so the position is the last byte before it: 2
  // for "  [1]" and 0 for "{}".
  EXPECT_EQ(outcome(" null", JsonForm::Text, number(std::uint32_t{}), print),
            R"(Error("invalid type: null, expected u32", line: 1, column: 5))");
  EXPECT_EQ(outcome("  [1]", JsonForm::Text, number(std::uint32_t{}), print),
            R"(Error("invalid type: sequence, expected u32", line: 1, column: 2))");
  EXPECT_EQ(outcome("{}", JsonForm::Text, number(double{}), print_float),
            R"(Error("invalid type: map, expected f64", line: 1, column: 0))");
  EXPECT_EQ(outcome(R"("7")", JsonForm::Text, number(std::uint64_t{}), print),
            R"(Error("invalid type: string \"7\", expected u64", line: 1, column: 3))");
  // A string's own failure comes before the type refusal, so a non-UTF-8 string reports the UTF-8
  // failure, not "expected u64".
  EXPECT_EQ(outcome("\"\xff\"", JsonForm::Bytes, number(std::uint64_t{}), print),
            R"(Error("invalid unicode code point", line: 1, column: 3))");
  EXPECT_EQ(outcome("true", JsonForm::Text, read_json_bool, print), "ok true");
  EXPECT_EQ(outcome("1", JsonForm::Text, read_json_bool, print),
            R"(Error("invalid type: integer `1`, expected a boolean", line: 1, column: 1))");
  EXPECT_EQ(outcome("x", JsonForm::Text, read_json_bool, print),
            R"(Error("expected value", line: 1, column: 1))");
  EXPECT_EQ(outcome("", JsonForm::Text, read_json_string, print),
            R"(Error("EOF while parsing a value", line: 1, column: 0))");
  EXPECT_EQ(outcome("null", JsonForm::Text, read_json_string, print),
            R"(Error("invalid type: null, expected a string", line: 1, column: 4))");
  // The found text shows the string's decoded value re-escaped, so the tab and quote come back as
  // `\t` and `\"`.
  EXPECT_EQ(outcome("\"a\\tb\\\"\"", JsonForm::Text, number(std::int8_t{}), print),
            R"(Error("invalid type: string \"a\\tb\\\"\", expected i8", line: 1, column: 8))");
}

TEST(JsonReader, ListSeparatorsAndBytes) {
  const auto print = [](const std::vector<std::uint8_t>& bytes) {
    return fmt::format("ok {}", fmt::join(bytes, ","));
  };
  // Each element is read as a u8, so the range (256, -1) and the kind (1.0, true) are checked per
  // element, at the last byte of that element. "[1," ends where a value is due, while "[1" ends
  // where a separator is due, giving different EOF texts.
  const Case cases[] = {
      {"[]", "ok "},
      {" [ 0 , 255 ] ", "ok 0,255"},
      {"[256]", R"(Error("invalid value: integer `256`, expected u8", line: 1, column: 4))"},
      {"[-1]", R"(Error("invalid value: integer `-1`, expected u8", line: 1, column: 3))"},
      {"[1.0]", R"(Error("invalid type: floating point `1.0`, expected u8", line: 1, column: 4))"},
      {"[true]", R"(Error("invalid type: boolean `true`, expected u8", line: 1, column: 5))"},
      {R"("hi")",
       R"(Error("invalid type: string \"hi\", expected a sequence", line: 1, column: 4))"},
      {"null", R"(Error("invalid type: null, expected a sequence", line: 1, column: 4))"},
      {"[1,]", R"(Error("trailing comma", line: 1, column: 4))"},
      {"[1 2]", R"(Error("expected `,` or `]`", line: 1, column: 4))"},
      {"[1,", R"(Error("EOF while parsing a value", line: 1, column: 3))"},
      {"[1", R"(Error("EOF while parsing a list", line: 1, column: 2))"},
  };
  for (const JsonForm form : kForms) {
    for (const Case& c : cases) {
      // The byte reader is named directly as a template instance; no wrapper lambda is needed.
      EXPECT_EQ(outcome(c.input, form, read_json_bytes<std::vector<std::uint8_t>>, print),
                c.expected)
          << c.input;
    }
  }
}

TEST(JsonError, WrittenAndDisplayForms) {
  const JsonError placed{"trailing comma", 4, 3};
  EXPECT_EQ(json_error_written(placed), R"(Error("trailing comma", line: 4, column: 3))");
  EXPECT_EQ(json_error_display(placed), "trailing comma at line 4 column 3");
  const JsonError unplaced{"missing field `a\"`", 0, 0};
  EXPECT_EQ(json_error_written(unplaced), R"(Error("missing field `a\"`", line: 0, column: 0))");
  EXPECT_EQ(json_error_display(unplaced), "missing field `a\"`");
}

}  // namespace
}  // namespace velmoran
