// The JSON readers of every catalog message, held by one table: each message's sample,
// filled field by field, becomes a row per field (its value written in both forms by a writer
// of this test, and the extremes of its kind), and the failure cases the rules name are made
// from those rows, each with its text and position, from text and from bytes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/codec/json_reader.h"
#include "common/proto/catalog_readers.h"
#include "common/proto/message_debug.h"
#include "support/catalog_rules_test_util.h"

namespace velmoran {
namespace {

using velmoran::testing::value_of;

// ---- A small JSON writer, independent of the readers.

enum class Form { Object, Array };
// Every boundary case is written in both forms, in this order.
constexpr std::array kForms{Form::Object, Form::Array};

// The key of a field, where the form has keys.
void put_key(std::string& out, Form form, std::string_view name) {
  // The array form writes no key, so its values are matched by position alone.
  if (form == Form::Object) out += fmt::format("\"{}\":", name);
}

// Booleans become true or false; any other arithmetic value goes through std::to_string, which
// gives exact text for the integer kinds used here.
template <typename T>
  requires std::is_arithmetic_v<T>
void put(std::string& out, Form, T value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else {
    out += std::to_string(value);
  }
}
// The text goes between quotes unchanged and unescaped, so a sample holding a quote or a backslash
// would not be valid JSON.
void put(std::string& out, Form, const std::string& text) { out += fmt::format("\"{}\"", text); }
// An unset Object is written as null. Otherwise the variant's name keys a payload read as the
// ValueI32 alternative whatever the index, so this writer serves only objects that are unset or
// hold ValueI32.
void put(std::string& out, Form, const Object& value) {
  if (value.index() == ObjectTag::Unset) {
    out += "null";
  } else {
    out += fmt::format("{{\"{}\":{}}}", object_variant_name(value.index()),
                       std::get<ObjectTag::ValueI32>(value));
  }
}
// Declared ahead so that the optional and list writers, defined before the message writer, can
// write messages nested in them.
template <CatalogMessage M>
void put(std::string& out, Form form, const M& message);
template <typename T>
void put(std::string& out, Form form, const std::optional<T>& value) {
  // An empty optional is written as null, the text the readers take for unset.
  if (!value) return void(out += "null");
  put(out, form, *value);
}
template <typename T>
void put(std::string& out, Form form, const std::vector<T>& values) {
  // Elements are separated by bare commas, with no spaces.
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out += ',';
    put(out, form, values[i]);
  }
  out += ']';
}

template <CatalogMessage M>
void put(std::string& out, Form form, const M& message) {
  // A nested message takes its parent's form, so an Array-form sample holds only arrays; a VidMsg
  // is written [7,"v"], for example.
  out += form == Form::Object ? '{' : '[';
  std::size_t position = 0;
  for_each_catalog_field<M>([&](const auto& field) {
    // A comma goes before every field except the first.
    if (position++ != 0) out += ',';
    put_key(out, form, field.name);
    put(out, form, field.of(message));
  });
  out += form == Form::Object ? '}' : ']';
}

// ---- Outcomes: "ok", or the error's display form with its line and column.

template <CatalogMessage M>
std::string outcome_in(std::string_view text, JsonForm input_form, const M* expected) {
  JsonReader reader(text, input_form);
  JsonResult<M> read = deserialize_catalog_json<M>(reader);
  if (!read.ok()) return json_error_display(read.error());
  // After a record that reads, any text left over is refused.
  JsonResult<void> end = reader.expect_end();
  if (!end.ok()) return json_error_display(end.error());
  // The read message is compared only when an expected one is given; refusal cases pass null and
  // look at the error text alone.
  if (expected != nullptr && !(*read == *expected)) {
    return "read " + message_debug(*read, false) + "\nwanted " + message_debug(*expected, false);
  }
  return "ok";
}

// Text and bytes read alike.
template <CatalogMessage M>
std::string outcome(std::string_view text, const M* expected = nullptr) {
  const std::string from_text = outcome_in<M>(text, JsonForm::Text, expected);
  const std::string from_bytes = outcome_in<M>(text, JsonForm::Bytes, expected);
  // When the two input forms disagree, both results are returned together, so the joined text
  // matches no expectation and the failure shows each one.
  if (from_text != from_bytes) return from_text + "\nfrom bytes: " + from_bytes;
  return from_text;
}

// Every input checked through this builder is one line, so the line is always 1.
std::string at(std::string_view text, std::size_t column) {
  return fmt::format("{} at line 1 column {}", text, column);
}

// Where an error points, from the overriding text: its last character, the one before it
// (an array or object is named at the byte before its bracket), or one further on.
enum class Where { Last, Before, After, BeforeLast };

struct Boundary {
  std::string text;
  std::string outcome;  // "ok" or the error's text
  Where where = Where::Last;
};

// start is the byte count before the override and end the count after it, so as one-based columns
// start is the byte just before the override and end is its last byte. For example, "nul" written
// after 5 bytes gives start 5 and end 8, and After gives 9, the byte where the reader looked for
// the final letter of null.
std::size_t column_of(Where where, std::size_t start, std::size_t end) {
  switch (where) {
    case Where::Last:
      return end;
    case Where::Before:
      return start;
    case Where::After:
      return end + 1;
    case Where::BeforeLast:
      return end - 1;
  }
  // Reached only for a value outside the four enumerators.
  return 0;
}

using Cases = std::vector<Boundary>;

// JSON to the rule table (catalog_rules_test_util.h).
struct JsonRules {
  // The forms, the unset text, the writer, the outcome and the per-kind boundaries are what the
  // shared rule table needs to drive the JSON readers.
  static constexpr const auto& kForms = velmoran::kForms;
  static constexpr std::string_view kUnset = "null";
  static void put(std::string& out, Form form, const auto& value) {
    velmoran::put(out, form, value);
  }
  template <CatalogMessage M>
  static std::string outcome(std::string_view text, const M* expected) {
    return velmoran::outcome<M>(text, expected);
  }
  static Cases boundaries(FieldKind kind, std::string_view message);
};

// Each case is raw text put in place of one field's value, paired with the outcome wanted. The
// first cases are the extremes that still read, and the others are the nearest refusals.
Cases JsonRules::boundaries(FieldKind kind, std::string_view message) {
  switch (kind) {
    case FieldKind::UInt32:
      // The u32 maximum reads and one more is refused as a value. A negative is refused as a
      // value, 1.0 as a float even though it is whole, and null as a type, so these fields take no
      // null.
      return Cases{{"4294967295", "ok"},
                   {"4294967296", "invalid value: integer `4294967296`, expected u32"},
                   {"-1", "invalid value: integer `-1`, expected u32"},
                   {"1.0", "invalid type: floating point `1.0`, expected u32"},
                   {"null", "invalid type: null, expected u32"}};
    case FieldKind::Int32:
      // "-0" is read as the float -0.0, so it is refused as a type rather than accepted as zero.
      return Cases{{"-2147483648", "ok"},
                   {"2147483647", "ok"},
                   {"3000000000", "invalid value: integer `3000000000`, expected i32"},
                   {"-0", "invalid type: floating point `-0.0`, expected i32"}};
    case FieldKind::UInt64:
      // One past the u64 maximum no longer fits an integer and is read as a float, so the refusal
      // is a type error showing 1.8446744073709552e19. A quoted number is a string.
      return Cases{{"18446744073709551615", "ok"},
                   {"-1", "invalid value: integer `-1`, expected u64"},
                   {"18446744073709551616",
                    "invalid type: floating point `1.8446744073709552e19`, expected u64"},
                   {"\"5\"", "invalid type: string \"5\", expected u64"}};
    case FieldKind::Int64:
      // An exponent makes a float even when the value is whole: 1e2 is refused as 100.0.
      return Cases{
          {"-9223372036854775808", "ok"},
          {"9223372036854775807", "ok"},
          {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
          {"1e2", "invalid type: floating point `100.0`, expected i64"}};
    case FieldKind::Bool:
      // "nul" is an unfinished literal, reported at the byte after it.
      return Cases{{"false", "ok"},
                   {"1", "invalid type: integer `1`, expected a boolean"},
                   {"nul", "expected ident", Where::After}};
    case FieldKind::Text:
      return Cases{{"\"\"", "ok"},
                   {R"("a\u0062")", "ok"},
                   {"null", "invalid type: null, expected a string"},
                   {"{}", "invalid type: map, expected a string", Where::Before}};
    case FieldKind::MessageList:
      // In "[null]" the bad element is named at its last letter, the byte before the closing
      // bracket.
      return Cases{{"[]", "ok"},
                   {"null", "invalid type: null, expected a sequence"},
                   {"{\"a\":1}", "invalid type: map, expected a sequence", Where::Before},
                   {"[null]", fmt::format("invalid type: null, expected struct {}", message),
                    Where::BeforeLast}};
    case FieldKind::Message:
      // A message field refuses null as well as a number, and each error names the struct it
      // wanted.
      return Cases{{"5", fmt::format("invalid type: integer `5`, expected struct {}", message)},
                   {"null", fmt::format("invalid type: null, expected struct {}", message)}};
    case FieldKind::Oneof:
      // A oneof takes null as unset. A bare variant name is a unit variant and is refused at the
      // byte after its closing quote.
      return Cases{
          {"null", "ok"},
          {"\"ValueBool\"", "invalid type: unit variant, expected newtype variant", Where::After}};
  }
  // A kind outside the switch gets no boundary cases.
  return {};
}

// ---- The rules, checked on the table of the message under test.

using FieldCase = velmoran::testing::FieldCase<JsonRules>;
using MessageCase = velmoran::testing::MessageCase<JsonRules>;

template <CatalogMessage M>
MessageCase message_case() {
  return velmoran::testing::message_case<JsonRules, M>();
}

// One field written over by raw text; `start` and `end` receive where it stands.
struct Override {
  // The default position matches no field, so a default Override writes the sample unchanged.
  std::size_t position = static_cast<std::size_t>(-1);
  std::string_view text;
  std::size_t* start = nullptr;
  std::size_t* end = nullptr;
};

// Builds the sample from the table's per-field texts rather than through put, so that one field
// can be swapped for raw text. start and end receive the byte counts before and after that text,
// which column_of turns into columns.
std::string written(const MessageCase& message, Form form, const Override& over = {}) {
  std::string out(1, form == Form::Object ? '{' : '[');
  for (std::size_t position = 0; position < message.fields.size(); ++position) {
    const FieldCase& field = message.fields[position];
    if (position != 0) out += ',';
    put_key(out, form, field.name);
    if (position == over.position) {
      if (over.start != nullptr) *over.start = out.size();
      out += over.text;
      if (over.end != nullptr) *over.end = out.size();
    } else {
      out += value_of(field, form);
    }
  }
  out += form == Form::Object ? '}' : ']';
  return out;
}

struct Expectations {
  std::string_view missing;  // of an empty object; "ok" when every field is optional
};

// Checks one field's rules in object form: a repeated key, the field left out, and every boundary
// case of its kind in both forms.
void check_field(const MessageCase& message, std::size_t position) {
  const FieldCase& field = message.fields[position];
  SCOPED_TRACE(field.name);
  const std::string object = written(message, Form::Object);
  // The field given again after the complete message, after a null when it may take one;
  // the failure points at the repeated key's closing quote.
  const std::string key = fmt::format(",\"{}\"", field.name);
  // For {"a":1} with the key ,"a", the expected column is 6 + 4 = 10, the repeated key's closing
  // quote.
  const std::string again = object.substr(0, object.size() - 1) + key + ":null}";
  const std::string duplicate = fmt::format("duplicate field `{}`", field.name);
  EXPECT_EQ(message.outcome(again, false), at(duplicate, object.size() - 1 + key.size()));
  // Nothing of the repeated key's value is looked at.
  EXPECT_EQ(message.outcome(object.substr(0, object.size() - 1) + key + ", \"x\"", false),
            at(duplicate, object.size() - 1 + key.size()));
  // A first value of null still counts as given. The key repeated after it fails at its closing
  // quote, which sits six bytes before the end of :null}.
  if (field.presence == Presence::Optional) {
    std::string twice = written(message, Form::Object, Override{position, "null"});
    twice.pop_back();
    twice += key;
    twice += ":null}";
    EXPECT_EQ(message.outcome(twice, false), at(duplicate, twice.size() - 6));
  }

  // The field left out: the failure points at the closing brace.
  std::string without = "{";
  // Rebuilds the object without this field. A comma goes in only once something follows the
  // opening brace.
  for (std::size_t other = 0; other < message.fields.size(); ++other) {
    if (other == position) continue;
    if (without.size() > 1) without += ',';
    put_key(without, Form::Object, message.fields[other].name);
    without += value_of(message.fields[other], Form::Object);
  }
  without += '}';
  // Only a required field can be missing; the error names it at the closing brace, the last byte.
  EXPECT_EQ(message.outcome(without, false),
            field.presence == Presence::Optional
                ? "ok"
                : at(fmt::format("missing field `{}`", field.name), without.size()));

  for (const Boundary& c : field.boundaries) {
    for (const Form form : kForms) {
      std::size_t start = 0;
      std::size_t end = 0;
      const std::string text = written(message, form, Override{position, c.text, &start, &end});
      // An error's column is the one its Where picks from the offsets the override recorded.
      const std::string wanted =
          c.outcome == "ok" ? "ok" : at(c.outcome, column_of(c.where, start, end));
      EXPECT_EQ(message.outcome(text, false), wanted) << text;
    }
  }
}

// Checks a whole message: both forms read back equal to the sample, any key order and escaped keys
// read, wrong array lengths and trailing commas are refused, the empty object and null are
// handled, then each field is checked, then unknown keys.
void check_message(const MessageCase& message, const Expectations& expect) {
  const std::size_t count = message.fields.size();
  SCOPED_TRACE(message.name);

  const std::string object = written(message, Form::Object);
  const std::string array = written(message, Form::Array);
  // Passing true compares what was read with the sample.
  EXPECT_EQ(message.outcome(object, true), "ok") << object;
  EXPECT_EQ(message.outcome(array, true), "ok") << array;
  // Leading whitespace is skipped.
  EXPECT_EQ(message.outcome(" \n\t" + object, true), "ok");

  // Keys in reverse order, one of them written with an escape.
  std::string reversed = "{";
  for (std::size_t position = count; position-- > 0;) {
    const FieldCase& field = message.fields[position];
    if (position + 1 != count) reversed += ',';
    reversed += fmt::format("\"\\u{:04x}{}\":", field.name[0], field.name.substr(1));
    reversed += value_of(field, Form::Object);
  }
  reversed += "}";
  EXPECT_EQ(message.outcome(reversed, true), "ok") << reversed;

  // The array one short, one long, and with a comma before its close.
  std::string short_array = "[";
  // One element short: the error gives the count read and the count wanted, at the closing
  // bracket. ValueMsg, with one field, gives [] and "invalid length 0 ... with 1 element".
  for (std::size_t element = 0; element + 1 < count; ++element) {
    if (element > 0) short_array += ',';
    short_array += value_of(message.fields[element], Form::Array);
  }
  short_array += ']';
  EXPECT_EQ(message.outcome(short_array, false),
            at(fmt::format("invalid length {}, expected struct {} with {} {}", count - 1,
                           message.name, count, count == 1 ? "element" : "elements"),
               short_array.size()));
  const std::string long_array = array.substr(0, array.size() - 1) + ", null]";
  // The extra null is refused at its first letter, four bytes before the end of ", null]".
  EXPECT_EQ(message.outcome(long_array, false), at("trailing characters", long_array.size() - 4));
  const std::string comma_array = array.substr(0, array.size() - 1) + ",]";
  EXPECT_EQ(message.outcome(comma_array, false), at("trailing comma", comma_array.size()));
  const std::string comma_object = object.substr(0, object.size() - 1) + ",}";
  EXPECT_EQ(message.outcome(comma_object, false), at("trailing comma", comma_object.size()));

  EXPECT_EQ(message.outcome("{}", false), expect.missing == "ok" ? "ok" : at(expect.missing, 2));
  // A null message is refused at column 4, its last letter.
  EXPECT_EQ(message.outcome("null", false),
            at(fmt::format("invalid type: null, expected struct {}", message.name), 4));

  for (std::size_t position = 0; position < count; ++position) check_field(message, position);

  // Unknown keys are skipped with their values, however deep; a key "0" is no position.
  std::string extra = object.substr(0, object.size() - 1) +
                      R"(,"":[[[{"a":[1,{"b":null}]}]]],"0":{},"Z":"\u00e9"})";
  // Adds an empty key holding nested lists and maps, a key "0" that must not be taken as a
  // position, and a value of escaped non-ASCII text; the read must still equal the sample.
  EXPECT_EQ(message.outcome(extra, true), "ok") << extra;
}

// The empty object names the first required field in declaration order. EidMsg passes over its
// optional src_vid and dst_vid and names label, while ValueMsg and SubPathMsg hold only optional
// fields and read.
TEST(CatalogJson, EveryMessageFollowsTheRules) {
  check_message(message_case<ValueMsg>(), {"ok"});
  check_message(message_case<ArrayMsg>(), {"missing field `value`"});
  check_message(message_case<VidMsg>(), {"missing field `id_int`"});
  check_message(message_case<EidMsg>(), {"missing field `label`"});
  check_message(message_case<VertexMsg>(), {"missing field `properties`"});
  check_message(message_case<EdgeMsg>(), {"missing field `properties`"});
  check_message(message_case<SubPathMsg>(), {"ok"});
  check_message(message_case<PathMsg>(), {"missing field `sub_paths`"});
  check_message(message_case<PathWithProMsg>(), {"missing field `properties`"});
  check_message(message_case<GraphMsg>(), {"missing field `graph_id`"});
  check_message(message_case<PropertyMsg>(), {"missing field `property_id`"});
  check_message(message_case<IndexPropertyMsg>(), {"missing field `property_id`"});
  check_message(message_case<VertexSchemaMsg>(), {"missing field `composited_gid`"});
  check_message(message_case<EdgeSchemaMsg>(), {"missing field `composited_gid`"});
  check_message(message_case<IndexSchemaMsg>(), {"missing field `index_id`"});
  check_message(message_case<VertexTypePairMsg>(), {"missing field `from_id`"});
  check_message(message_case<PartitionSchemaMsg>(), {"missing field `method`"});
}

// ---- The oneof.

std::string value_outcome(std::string_view text) {
  // Reads the text form only and skips the end check, returning the debug form of what was read so
  // that the oneof's variant shows.
  JsonReader reader(text, JsonForm::Text);
  JsonResult<ValueMsg> read = deserialize_catalog_json<ValueMsg>(reader);
  if (!read.ok()) return json_error_display(read.error());
  return message_debug(*read, false);
}

// Each variant by name, its payload in the form that payload takes. ValueStr takes a list of
// bytes, and nested messages take either form. Integers read as floats and doubles, -1e39 is
// beyond float range and reads as -inf, and an escaped variant name matches once unescaped.
TEST(CatalogJson, ObjectVariantsByName) {
  const struct {
    std::string_view object;
    std::string_view debug;
  } cases[] = {
      {R"({"ValueBool": true})", "ValueBool(true)"},
      {R"({"ValueStr": [104, 105]})", "ValueStr([104, 105])"},
      {R"({"ValueFloat": 1})", "ValueFloat(1.0)"},
      {R"({"ValueFloat": -1e39})", "ValueFloat(-inf)"},
      {R"({"ValueDouble": 2})", "ValueDouble(2.0)"},
      {R"({"ValueI32": -2147483648})", "ValueI32(-2147483648)"},
      {R"({"ValueI64": -5})", "ValueI64(-5)"},
      {R"({"ValueU64": 18446744073709551615})", "ValueU64(18446744073709551615)"},
      {R"({"ValueArray": [[[{"ValueI32": 1}]]]})",
       "ValueArray(ArrayMsg { value: [ValueMsg { object: Some(ValueI32(1)) }] })"},
      {R"({"ValueVid": [7, "v"]})", R"(ValueVid(VidMsg { id_int: 7, label: "v" }))"},
      {R"({"ValueVertex": [null, []]})", "ValueVertex(VertexMsg { vid: None, properties: [] })"},
      {R"({"ValueEdge": {"properties": []}})", "ValueEdge(EdgeMsg { eid: None, properties: [] })"},
      {R"({"ValueEid": [null, null, "", 0]})",
       R"(ValueEid(EidMsg { src_vid: None, dst_vid: None, label: "", ts: 0 }))"},
      {R"({"ValuePath": [null, []]})", "ValuePath(PathMsg { src_vid: None, sub_paths: [] })"},
      {R"({"ValuePathWithProperty": [null, []]})",
       "ValuePathWithProperty(PathWithProMsg { path: None, properties: [] })"},
      {R"({"ValueGraphSchema": [1, "", "", "", "", 2, 3, 4, "", -1]})",
       R"(ValueGraphSchema(GraphMsg { graph_id: 1, graph_name: "", charset_name: "", )"
       R"(collate_name: "", comment: "", create_time: 2, partition_number: 3, )"
       R"(replica_number: 4, status: "", version: -1 }))"},
      {R"({"ValueVertexSchema": [1, 2, "", 0, 0, "", "", 0, [], null, false, "", []]})",
       R"(ValueVertexSchema(VertexSchemaMsg { composited_gid: 1, vertex_type_id: 2, )"
       R"(vertex_type_name: "", schema_version: 0, data_version: 0, status: "", key_type: "", )"
       R"(key_length: 0, properties: [], partition_schema: None, temporal: false, comment: "", )"
       R"(indexes: [] }))"},
      {R"({"ValueEdgeSchema": [1, 2, "", 0, 0, "", [], [], null, false, "", [], null, )"
       R"(18446744073709551615]})",
       R"(ValueEdgeSchema(EdgeSchemaMsg { composited_gid: 1, edge_type_id: 2, )"
       R"(edge_type_name: "", schema_version: 0, data_version: 0, status: "", properties: [], )"
       R"(vertex_type_pair: [], partition_schema: None, temporal: false, comment: "", )"
       R"(indexes: [], temporal_unit: None, temporal_epoch: Some(18446744073709551615) }))"},
      {R"({"ValueIndexSchema": [1, "", "", 2, [], "", 3, true, -1, false, null, false]})",
       R"(ValueIndexSchema(IndexSchemaMsg { index_id: 1, index_name: "", index_type: "", )"
       R"(composited_gid: 2, properties: [], status: "", type_id: 3, unique: true, version: -1, )"
       R"(is_fulltext: false, v_index_type: None, is_primary_key: false }))"},
      {R"({"ValueVertexTypePair": [1, 2, "", null, "b"]})",
       R"(ValueVertexTypePair(VertexTypePairMsg { from_id: 1, to_id: 2, status: "", )"
       R"(from_name: None, to_name: Some("b") }))"},
      {R"({"ValueU32": 4294967295})", "ValueU32(4294967295)"},
      {R"({"ValueBoo\u006c": false})", "ValueBool(false)"},
  };
  // Each case must read the same as ValueMsg's object member and as the element of its array form.
  for (const auto& c : cases) {
    EXPECT_EQ(value_outcome(fmt::format(R"({{"object": {}}})", c.object)),
              fmt::format("ValueMsg {{ object: Some({}) }}", c.debug))
        << c.object;
    EXPECT_EQ(value_outcome(fmt::format("[{}]", c.object)),
              fmt::format("ValueMsg {{ object: Some({}) }}", c.debug))
        << c.object;
  }
}

TEST(CatalogJson, ObjectRefusals) {
  // The unknown-variant error lists every variant name after "expected".
  const std::string every_name(velmoran::testing::kObjectVariantList);
  const struct {
    std::string_view text;
    std::string outcome;
  } cases[] = {
      {R"({"object": {"valuebool": true}})",
       "unknown variant `valuebool`, expected " + every_name + " at line 1 column 23"},
      {R"({"object": "Nope"})",
       "unknown variant `Nope`, expected " + every_name + " at line 1 column 17"},
      {R"({"object": "ValueBool"})",
       "invalid type: unit variant, expected newtype variant at line 1 column 23"},
      {R"({"object": {}})", "expected value at line 1 column 13"},
      {R"({"object": [true]})", "expected value at line 1 column 12"},
      {R"({"object": 5})", "expected value at line 1 column 12"},
      {R"({"object": {5: 1}})",
       "invalid type: integer `5`, expected variant identifier at line 1 column 13"},
      {R"({"object": {"ValueBool": true, "ValueI32": 1}})", "expected value at line 1 column 29"},
      {R"({"object": {"ValueBool" true}})", "expected `:` at line 1 column 25"},
      {R"({"object": {"ValueBool": true)", "EOF while parsing an object at line 1 column 29"},
      {R"({"object": {"ValueVid": null}})",
       "invalid type: null, expected struct VidMsg at line 1 column 28"},
      {R"({"object": {"ValueStr": [256]}})",
       "invalid value: integer `256`, expected u8 at line 1 column 28"},
      {R"({"object": {"ValueStr": "hi"}})",
       "invalid type: string \"hi\", expected a sequence at line 1 column 28"},
      {R"({"object": {"ValueI32": 2147483648}})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 34"},
      {R"({"object": {"ValueU32": -1}})",
       "invalid value: integer `-1`, expected u32 at line 1 column 26"},
      {R"({"object": {"ValueI64": 1.5}})",
       "invalid type: floating point `1.5`, expected i64 at line 1 column 27"},
      {R"({"object": {"ValueArray": {}}})", "missing field `value` at line 1 column 28"},
      {R"({"object": null, "object": {"ValueBool": true}})",
       "duplicate field `object` at line 1 column 25"},
      {"[]", "invalid length 0, expected struct ValueMsg with 1 element at line 1 column 2"},
      {"[null, null]", "trailing characters at line 1 column 8"},
  };
  // Variant names match exactly in case. An empty map, an array, a bare number and a second
  // variant key each give "expected value" at the byte where the reader stopped.
  for (const auto& c : cases) EXPECT_EQ(value_outcome(c.text), c.outcome) << c.text;
  // Three inputs leave the oneof unset: an explicit null, a missing key, and null in the array
  // form.
  for (const std::string_view unset : {R"({"object": null})", "{}", "[null]"}) {
    EXPECT_EQ(value_outcome(unset), "ValueMsg { object: None }") << unset;
  }
}

TEST(CatalogJson, ErrorsCarryTheirLineAndColumn) {
  EXPECT_EQ(value_outcome("{\n\"object\": {\"ValueArray\": {\n\"a\": 1\n  }}}"),
            "missing field `value` at line 4 column 3");
}

// ---- Depth: the deepest input the budget admits decodes on the main thread's stack.

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(CatalogJson, NestsToTheLastLevelOfTheBudget) {
  // Four levels a turn: the ValueMsg, the Object, the ArrayMsg and its list.
  const std::string open = repeated(R"({"object":{"ValueArray":{"value":[)", 31);
  const std::string close = repeated("]}}}", 31);
  // 31 turns of four reach 124 levels. The inner ValueMsg, its Object and the VidMsg make 127,
  // which reads.
  const std::string level_127 = open + R"({"object":{"ValueVid":[1,"a"]}})" + close;
  // An EidMsg in the VidMsg's place holds a VidMsg one level deeper, the 128th. It is refused at
  // that VidMsg's opening bracket, 24 bytes into the inner text.
  const std::string level_128 = open + R"({"object":{"ValueEid":[[1,"a"],null,"",0]}})" + close;
  // outcome reads from both text and bytes, so the limit must hold for each.
  EXPECT_EQ(outcome<ValueMsg>(level_127), "ok");
  EXPECT_EQ(outcome<ValueMsg>(level_128), at("recursion limit exceeded", open.size() + 24));
}

}  // namespace
}  // namespace velmoran
