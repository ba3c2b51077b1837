/*
 * Exercises the table-driven record reader on a four-field record, in object and array form, from
 * text and from bytes, and checks each failure's message, line and column as written by
 * json_error_written. Group nests that record through a list to show mixed forms and where an
 * inner error is placed. A second part drives the tagged-enumeration readers through read_choice:
 * one-member objects, their refusals, and the two ways a trailing key can be located.
 */
#include "common/codec/json_record.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/codec/json_enum.h"

namespace velmoran {
namespace {

// Its members cover each reader the table picks by type: an integer, text, a list, and a
// std::optional that makes its field optional.
struct Tag {
  std::uint16_t id = 0;
  std::string name;
  std::vector<std::uint32_t> numbers;
  std::optional<std::string> note;
  friend bool operator==(const Tag&, const Tag&) = default;
};

// Row order is the array form's element order and decides which missing field is reported first,
// so `{}` names `id`.
constexpr JsonField<Tag> kTagFields[] = {
    json_field<&Tag::id>("id"),
    json_field<&Tag::name>("name"),
    json_field<&Tag::numbers>("numbers"),
    json_field<&Tag::note>("note"),
};
// accepts_object keeps its default, so both forms are read; the expected text is quoted when the
// value is neither.
constexpr JsonRecordLayout<Tag> kTag{"struct Tag", kTagFields};

}  // namespace

// The specialization sits outside the anonymous namespace because an explicit specialization must
// be declared in the template's own namespace; JsonReadOf<std::vector<Tag>> in kGroupFields relies
// on it.
template <>
struct JsonReadOf<Tag> {
  static JsonResult<Tag> read(JsonReader& reader) { return read_json_record(reader, kTag); }
};

namespace {

// Tags nest through a list of tags, a record inside a record.
struct Group {
  std::vector<Tag> tags;
  bool open = false;
};
// The tags row reads each element through JsonReadOf<Tag>, so every nested Tag may use either form
// on its own.
constexpr JsonField<Group> kGroupFields[] = {
    json_field<&Group::tags>("tags"),
    json_field<&Group::open>("open"),
};
constexpr JsonRecordLayout<Group> kGroup{"struct Group", kGroupFields};

// Reads one record and then requires the input to end, so text after the record fails rather than
// being ignored.
template <typename R>
JsonResult<R> read_whole(std::string_view input, JsonForm form, const JsonRecordLayout<R>& layout) {
  JsonReader reader(input, form);
  TRY_ASSIGN(R record, read_json_record(reader, layout));
  TRY(reader.expect_end());
  return record;
}

// Flattens the result to one string so each case compares a single value: the error as written, or
// id, name, comma-joined numbers and note, with unset for an absent note. Example: [7, "a", [1,
// 2], "n"] gives "7 a [1,2] n".
std::string outcome(std::string_view input, JsonForm form = JsonForm::Text) {
  const JsonResult<Tag> tag = read_whole(input, form, kTag);
  if (!tag.ok()) return json_error_written(tag.error());
  return fmt::format("{} {} [{}] {}", tag->id, tag->name, fmt::join(tag->numbers, ","),
                     tag->note.value_or("unset"));
}

struct Case {
  std::string_view input;
  std::string_view expected;
};

// Each spelling must decode the same from text and from bytes; the escaped key shows keys are
// compared after unescaping, and the skipped 1e400 shows an unknown key's value is not converted.
TEST(JsonRecord, ObjectAndArrayFormsGiveTheSameRecord) {
  const std::string_view forms[] = {
      R"({"id": 7, "name": "a", "numbers": [1, 2], "note": "n"})",
      R"({"note": "n", "numbers": [1, 2], "name": "a", "id": 7})",
      R"({"n\u0061me": "a", "id": 7, "numbers": [1, 2], "note": "n"})",
      // unknown keys, one differing from a field only in case, have their values skipped
      R"({"Id": {"x": [1e400]}, "": 0, "id": 7, "name": "a", "numbers": [1, 2], "note": "n"})",
      R"([7, "a", [1, 2], "n"])",
      " \n[ 7 ,\t\"a\" , [ 1 , 2 ] , \"n\" ] \r\n",
  };
  for (const std::string_view input : forms) {
    EXPECT_EQ(outcome(input), "7 a [1,2] n") << input;
    EXPECT_EQ(outcome(input, JsonForm::Bytes), "7 a [1,2] n") << input;
  }
}

// An absent note and a null note both give unset, while an empty string is a set value printed as
// nothing; the array form still needs its fourth element, which null fills.
TEST(JsonRecord, OptionalFieldsMayBeAbsentOrNull) {
  EXPECT_EQ(outcome(R"({"id": 1, "name": "", "numbers": []})"), "1  [] unset");
  EXPECT_EQ(outcome(R"({"id": 1, "name": "", "numbers": [], "note": null})"), "1  [] unset");
  EXPECT_EQ(outcome(R"({"id": 1, "name": "", "numbers": [], "note": ""})"), "1  [] ");
  EXPECT_EQ(outcome(R"([1, "", [], null])"), "1  [] unset");
  // A misspelled null fails at the literal rather than counting as unset, since the leading 'n'
  // commits the reader to null.
  EXPECT_EQ(outcome(R"({"id": 1, "name": "", "numbers": [], "note": nul})"),
            R"(Error("expected ident", line: 1, column: 49))");
}

// Columns count bytes from 1 and point at the last byte read. Example: in {"id": 1, "id": 2} the
// second key's closing quote is byte 14, and in {} the missing field is placed at the brace,
// column 2.
TEST(JsonRecord, FailuresAndTheirPositions) {
  const Case cases[] = {
      // the end of the input, or a value that is no record
      {"", R"(Error("EOF while parsing a value", line: 1, column: 0))"},
      {"null", R"(Error("invalid type: null, expected struct Tag", line: 1, column: 4))"},
      {" 5", R"(Error("invalid type: integer `5`, expected struct Tag", line: 1, column: 2))"},
      {"x", R"(Error("expected value", line: 1, column: 1))"},
      // a repeated key fails before its colon, also when its first value was null and when no
      // colon follows; it points at the closing quote or the whitespace after it
      {R"({"id": 1, "id": 2})", R"(Error("duplicate field `id`", line: 1, column: 14))"},
      {R"({"note": null, "note"  x)", R"(Error("duplicate field `note`", line: 1, column: 23))"},
      // (the closing check consumes a brace that follows the repeated key)
      {R"({"id": 1, "id"})", R"(Error("duplicate field `id`", line: 1, column: 15))"},
      // missing fields fail at the closing brace, the first in declaration order
      {"{}", R"(Error("missing field `id`", line: 1, column: 2))"},
      {R"({"numbers": [], "name": "a"})", R"(Error("missing field `id`", line: 1, column: 28))"},
      {"{\n\"id\": 1,\n\"name\": \"a\"\n  }",
       R"(Error("missing field `numbers`", line: 4, column: 3))"},
      {R"({"ID": 1, "name": "a", "numbers": []})",
       R"(Error("missing field `id`", line: 1, column: 37))"},
      // a syntax error further on comes before the missing field
      {R"({"name": "a", 5})", R"(Error("key must be a string", line: 1, column: 15))"},
      {R"({"id": 1,})", R"(Error("trailing comma", line: 1, column: 10))"},
      {R"({"id": 1 "name": "a"})", R"(Error("expected `,` or `}`", line: 1, column: 10))"},
      {R"({"id" 1})", R"(Error("expected `:`", line: 1, column: 7))"},
      {R"({"id": 1)", R"(Error("EOF while parsing an object", line: 1, column: 8))"},
      // the array form: too short at its closing bracket, too long in the closing check
      {"[]",
       R"(Error("invalid length 0, expected struct Tag with 4 elements", line: 1, column: 2))"},
      {R"([1, "a" ])",
       R"(Error("invalid length 2, expected struct Tag with 4 elements", line: 1, column: 9))"},
      {R"([1, "a", [], null, 2])", R"(Error("trailing characters", line: 1, column: 20))"},
      {R"([1, "a", [], null,])", R"(Error("trailing comma", line: 1, column: 19))"},
      {R"([1, "a", [], null)", R"(Error("EOF while parsing a list", line: 1, column: 17))"},
      {R"([1, "a",)", R"(Error("EOF while parsing a value", line: 1, column: 8))"},
      {R"([1 "a"])", R"(Error("expected `,` or `]`", line: 1, column: 4))"},
      // field values of the wrong kind
      {R"({"id": 1.0})",
       R"(Error("invalid type: floating point `1.0`, expected u16", line: 1, column: 10))"},
      {R"({"id": 65536})",
       R"(Error("invalid value: integer `65536`, expected u16", line: 1, column: 12))"},
      {R"({"id": 1, "name": null})",
       R"(Error("invalid type: null, expected a string", line: 1, column: 22))"},
      {R"({"id": 1, "name": "", "numbers": null})",
       R"(Error("invalid type: null, expected a sequence", line: 1, column: 37))"},
      {R"({"id": 1, "name": "", "numbers": {}})",
       R"(Error("invalid type: map, expected a sequence", line: 1, column: 33))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(c.input), c.expected) << c.input;
  }
}

// Keys read from bytes must be UTF-8: the 0xff key fails at its closing quote, column 4, while the
// same byte inside a skipped value passes; a string field in array form is checked as well,
// failing at column 8.
TEST(JsonRecord, KeysFromBytesAreUtf8AndSkippedValuesAreNot) {
  EXPECT_EQ(outcome("{\"\xff\": 1}", JsonForm::Bytes),
            R"(Error("invalid unicode code point", line: 1, column: 4))");
  EXPECT_EQ(
      outcome("{\"x\": \"\xff\", \"id\": 1, \"name\": \"a\", \"numbers\": []}", JsonForm::Bytes),
      "1 a [] unset");
  EXPECT_EQ(outcome("[1, \"\xc3\x28\", [], null]", JsonForm::Bytes),
            R"(Error("invalid unicode code point", line: 1, column: 8))");
}

// The list holds one Tag in array form and one in object form without note, so both come back with
// note unset.
TEST(JsonRecord, NestedRecordsMixTheirForms) {
  const JsonResult<Group> group = read_whole(
      R"({"tags": [[1, "a", [], null], {"id": 2, "name": "b", "numbers": [3]}], "open": true})",
      JsonForm::Text, kGroup);
  ASSERT_TRUE(group.ok()) << json_error_written(group.error());
  EXPECT_EQ(group->tags, (std::vector<Tag>{{1, "a", {}, {}}, {2, "b", {3}, {}}}));
  EXPECT_TRUE(group->open);
  // an error without a position gets the one of its innermost record
  const JsonResult<Group> short_tag = read_whole(R"([[[1]], true])", JsonForm::Text, kGroup);
  EXPECT_EQ(
      json_error_written(short_tag.error()),
      R"(Error("invalid length 1, expected struct Tag with 4 elements", line: 1, column: 5))");
}

// ---- Tagged enumerations.

constexpr std::string_view kChoiceNames[] = {"Flag", "Count", "Label"};

// Reads the variant index by name, then the payload by that index: a bool for Flag, a u32 for
// Count, and for Label the string itself becomes the result; close_json_variant then ends the
// one-member object under the given JsonVariantEnd.
JsonResult<std::string> read_choice(JsonReader& reader, JsonVariantEnd end) {
  TRY_ASSIGN(const std::size_t variant, read_json_payload_variant(reader, kChoiceNames));
  std::string text;
  if (variant == 0) {
    TRY_ASSIGN(const bool flag, read_json_bool(reader));
    text = fmt::format("Flag {}", flag);
  } else if (variant == 1) {
    TRY_ASSIGN(const std::uint32_t count, read_json_number<std::uint32_t>(reader));
    text = fmt::format("Count {}", count);
  } else {
    TRY_ASSIGN(text, read_json_string(reader));
  }
  TRY(close_json_variant(reader, end));
  return text;
}

// Like outcome: the error as written, or the text once expect_end has confirmed nothing follows
// the variant.
std::string choice(std::string_view input, JsonVariantEnd end = JsonVariantEnd::AtOffendingByte) {
  JsonReader reader(input, JsonForm::Text);
  JsonResult<std::string> text = read_choice(reader, end);
  if (!text.ok()) return json_error_written(text.error());
  JsonResult<void> rest = reader.expect_end();
  return rest.ok() ? *text : json_error_written(rest.error());
}

TEST(JsonEnum, OneMemberObjectsNameTheirVariant) {
  const Case cases[] = {
      {R"({"Count": 5})", "Count 5"},
      {R"( { "Flag" : true } )", "Flag true"},
      {R"({"Coun\u0074": 5})", "Count 5"},
      {R"("Count")",
       R"(Error("invalid type: unit variant, expected newtype variant", line: 0, column: 0))"},
      {R"("count")",
       R"(Error("unknown variant `count`, expected one of `Flag`, `Count`, `Label`", line: 1, )"
       R"(column: 7))"},
      {R"({"Nope": 1})",
       R"(Error("unknown variant `Nope`, expected one of `Flag`, `Count`, `Label`", line: 1, )"
       R"(column: 7))"},
      {"{}", R"(Error("expected value", line: 1, column: 2))"},
      {"[true]", R"(Error("expected value", line: 1, column: 1))"},
      {"5", R"(Error("expected value", line: 1, column: 1))"},
      {"null", R"(Error("expected value", line: 1, column: 1))"},
      {"", R"(Error("EOF while parsing a value", line: 1, column: 0))"},
      {"{", R"(Error("EOF while parsing a value", line: 1, column: 1))"},
      {"{5: 1}",
       R"(Error("invalid type: integer `5`, expected variant identifier", line: 1, column: 2))"},
      {R"({"Count" 5})", R"(Error("expected `:`", line: 1, column: 10))"},
      {R"({"Count"})", R"(Error("expected `:`", line: 1, column: 9))"},
      {R"({"Count": 5)", R"(Error("EOF while parsing an object", line: 1, column: 11))"},
      {R"({"Count": 5, "Flag": true})", R"(Error("expected value", line: 1, column: 12))"},
      {R"({"Count": true})",
       R"(Error("invalid type: boolean `true`, expected u32", line: 1, column: 14))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choice(c.input), c.expected) << c.input;
  }
  // BeforeOffendingByte places the failure one byte earlier: the space before the comma at column
  // 12 here, and column 13, the last byte of true just before the comma, in the next case.
  EXPECT_EQ(choice(R"({"Count": 5 , "Flag": true})", JsonVariantEnd::BeforeOffendingByte),
            R"(Error("expected value", line: 1, column: 12))");
  EXPECT_EQ(choice(R"({"Flag": true, "Count": 1})", JsonVariantEnd::BeforeOffendingByte),
            R"(Error("expected value", line: 1, column: 13))");
}

}  // namespace
}  // namespace velmoran
