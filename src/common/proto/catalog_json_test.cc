// The JSON readers of every catalog message, held by one table: each message is written in
// its two forms by a writer of this test, from a sample filled field by field, then turned
// into the failure cases the rules name, each with its text and position, from text and
// from bytes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec/json_reader.h"
#include "common/proto/catalog_readers.h"
#include "common/proto/message_debug.h"
#include "support/catalog_sample_test_util.h"

namespace velmoran {
namespace {

using velmoran::testing::kIsList;
using velmoran::testing::kIsOptional;
using velmoran::testing::sample;

// ---- A small JSON writer, independent of the readers.

enum class Form { Object, Array };

// One field written over by raw text; `start` and `end` receive where it stands.
struct Override {
  std::size_t position = static_cast<std::size_t>(-1);
  std::string_view text;
  std::size_t* start = nullptr;
  std::size_t* end = nullptr;
};

template <typename T>
  requires std::is_arithmetic_v<T>
void put(std::string& out, Form, T value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else {
    out += std::to_string(value);
  }
}
void put(std::string& out, Form, const std::string& text) { out += fmt::format("\"{}\"", text); }
void put(std::string& out, Form, const Object& value) {
  if (value.index() == ObjectTag::Unset) {
    out += "null";
  } else {
    out += fmt::format("{{\"{}\":{}}}", object_variant_name(value.index()),
                       std::get<ObjectTag::ValueI32>(value));
  }
}
template <CatalogMessage M>
void put(std::string& out, Form form, const M& message, const Override& over = {});
template <typename T>
void put(std::string& out, Form form, const std::optional<T>& value) {
  if (!value) return void(out += "null");
  put(out, form, *value);
}
template <typename T>
void put(std::string& out, Form form, const std::vector<T>& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out += ',';
    put(out, form, values[i]);
  }
  out += ']';
}

template <CatalogMessage M>
void put(std::string& out, Form form, const M& message, const Override& over) {
  out += form == Form::Object ? '{' : '[';
  std::size_t position = 0;
  for_each_catalog_field<M>([&](const auto& field) {
    if (position != 0) out += ',';
    if (form == Form::Object) out += fmt::format("\"{}\":", field.name);
    if (position == over.position) {
      if (over.start != nullptr) *over.start = out.size();
      out += over.text;
      if (over.end != nullptr) *over.end = out.size();
    } else {
      put(out, form, field.of(message));
    }
    ++position;
  });
  out += form == Form::Object ? '}' : ']';
}

template <CatalogMessage M>
std::string written(const M& message, Form form, const Override& over = {}) {
  std::string out;
  put(out, form, message, over);
  return out;
}

// ---- Outcomes: "ok", or the error's display form with its line and column.

template <CatalogMessage M>
std::string outcome_in(std::string_view text, JsonForm input_form, const M* expected) {
  JsonReader reader(text, input_form);
  JsonResult<M> read = deserialize_catalog_json<M>(reader);
  if (!read.ok()) return json_error_display(read.error());
  JsonResult<void> end = reader.expect_end();
  if (!end.ok()) return json_error_display(end.error());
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
  if (from_text != from_bytes) return from_text + "\nfrom bytes: " + from_bytes;
  return from_text;
}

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
  return 0;
}

template <typename T>
std::vector<Boundary> boundaries() {
  using Cases = std::vector<Boundary>;
  if constexpr (std::is_same_v<T, std::uint32_t>) {
    return Cases{{"4294967295", "ok"},
                 {"4294967296", "invalid value: integer `4294967296`, expected u32"},
                 {"-1", "invalid value: integer `-1`, expected u32"},
                 {"1.0", "invalid type: floating point `1.0`, expected u32"},
                 {"null", "invalid type: null, expected u32"}};
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return Cases{{"-2147483648", "ok"},
                 {"2147483647", "ok"},
                 {"3000000000", "invalid value: integer `3000000000`, expected i32"},
                 {"-0", "invalid type: floating point `-0.0`, expected i32"}};
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return Cases{{"18446744073709551615", "ok"},
                 {"-1", "invalid value: integer `-1`, expected u64"},
                 {"18446744073709551616",
                  "invalid type: floating point `1.8446744073709552e19`, expected u64"},
                 {"\"5\"", "invalid type: string \"5\", expected u64"}};
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return Cases{
        {"-9223372036854775808", "ok"},
        {"9223372036854775807", "ok"},
        {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
        {"1e2", "invalid type: floating point `100.0`, expected i64"}};
  } else if constexpr (std::is_same_v<T, bool>) {
    return Cases{{"false", "ok"},
                 {"1", "invalid type: integer `1`, expected a boolean"},
                 {"nul", "expected ident", Where::After}};
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Cases{{"\"\"", "ok"},
                 {R"("a\u0062")", "ok"},
                 {"null", "invalid type: null, expected a string"},
                 {"{}", "invalid type: map, expected a string", Where::Before}};
  } else if constexpr (kIsList<T>) {
    return Cases{{"[]", "ok"},
                 {"null", "invalid type: null, expected a sequence"},
                 {"{\"a\":1}", "invalid type: map, expected a sequence", Where::Before},
                 {"[null]",
                  fmt::format("invalid type: null, expected struct {}",
                              CatalogFields<typename T::value_type>::name),
                  Where::BeforeLast}};
  } else if constexpr (CatalogMessage<T>) {
    const std::string_view name = CatalogFields<T>::name;
    return Cases{{"5", fmt::format("invalid type: integer `5`, expected struct {}", name)},
                 {"null", fmt::format("invalid type: null, expected struct {}", name)}};
  } else if constexpr (kIsOptional<T>) {
    Cases cases = boundaries<typename T::value_type>();
    std::erase_if(cases, [](const Boundary& c) { return c.text == "null"; });
    cases.push_back({"null", "ok"});
    return cases;
  } else {
    return Cases{
        {"null", "ok"},  // the oneof
        {"\"ValueBool\"", "invalid type: unit variant, expected newtype variant", Where::After}};
  }
}

struct Expectations {
  std::string_view missing;  // of an empty object; "ok" when every field is optional
};

template <CatalogMessage M>
void check_message(const Expectations& expect) {
  constexpr std::size_t count = kCatalogFieldCount<M>;
  const std::string_view name = CatalogFields<M>::name;
  SCOPED_TRACE(name);
  const M full = sample<M>(2);

  const std::string object = written(full, Form::Object);
  const std::string array = written(full, Form::Array);
  EXPECT_EQ(outcome(object, &full), "ok") << object;
  EXPECT_EQ(outcome(array, &full), "ok") << array;
  EXPECT_EQ(outcome(" \n\t" + object, &full), "ok");

  // Keys in reverse order, one of them written with an escape.
  std::string reversed = "{";
  std::vector<std::string> entries;
  for_each_catalog_field<M>([&](const auto& field) {
    std::string entry = fmt::format("\"\\u{:04x}{}\":", field.name[0], field.name.substr(1));
    put(entry, Form::Object, field.of(full));
    entries.insert(entries.begin(), entry);
  });
  for (std::size_t i = 0; i < entries.size(); ++i) reversed += (i ? "," : "") + entries[i];
  reversed += "}";
  EXPECT_EQ(outcome(reversed, &full), "ok") << reversed;

  // The array one short, one long, and with a comma before its close.
  std::string short_array = "[";
  std::size_t element = 0;
  for_each_catalog_field<M>([&](const auto& field) {
    if (++element == count) return;
    if (element > 1) short_array += ',';
    put(short_array, Form::Array, field.of(full));
  });
  short_array += ']';
  EXPECT_EQ(outcome<M>(short_array),
            at(fmt::format("invalid length {}, expected struct {} with {} {}", count - 1, name,
                           count, count == 1 ? "element" : "elements"),
               short_array.size()));
  const std::string long_array = array.substr(0, array.size() - 1) + ", null]";
  EXPECT_EQ(outcome<M>(long_array), at("trailing characters", long_array.size() - 4));
  const std::string comma_array = array.substr(0, array.size() - 1) + ",]";
  EXPECT_EQ(outcome<M>(comma_array), at("trailing comma", comma_array.size()));
  const std::string comma_object = object.substr(0, object.size() - 1) + ",}";
  EXPECT_EQ(outcome<M>(comma_object), at("trailing comma", comma_object.size()));

  EXPECT_EQ(outcome<M>("{}"), expect.missing == "ok" ? "ok" : at(expect.missing, 2));
  EXPECT_EQ(outcome<M>("null"), at(fmt::format("invalid type: null, expected struct {}", name), 4));

  std::size_t position = 0;
  for_each_catalog_field<M>([&](const auto& field) {
    using Type = typename std::remove_cvref_t<decltype(field)>::Type;
    SCOPED_TRACE(field.name);
    // The field given again after the complete message, after a null when it may take one;
    // the failure points at the repeated key's closing quote.
    const std::string key = fmt::format(",\"{}\"", field.name);
    const std::string again = object.substr(0, object.size() - 1) + key + ":null}";
    const std::string duplicate = fmt::format("duplicate field `{}`", field.name);
    EXPECT_EQ(outcome<M>(again), at(duplicate, object.size() - 1 + key.size()));
    // Nothing of the repeated key's value is looked at.
    EXPECT_EQ(outcome<M>(object.substr(0, object.size() - 1) + key + ", \"x\""),
              at(duplicate, object.size() - 1 + key.size()));
    if (field.presence == Presence::Optional) {
      const std::string nil_first =
          written(full, Form::Object, Override{position, "null"}).substr(0, object.size());
      std::string twice = written(full, Form::Object, Override{position, "null"});
      twice.pop_back();
      twice += key;
      twice += ":null}";
      EXPECT_EQ(outcome<M>(twice), at(duplicate, twice.size() - 6));
    }

    // The field left out: the failure points at the closing brace.
    std::string without = "{";
    std::size_t other = 0;
    for_each_catalog_field<M>([&](const auto& each) {
      if (other++ == position) return;
      if (without.size() > 1) without += ',';
      without += fmt::format("\"{}\":", each.name);
      put(without, Form::Object, each.of(full));
    });
    without += '}';
    EXPECT_EQ(outcome<M>(without),
              field.presence == Presence::Optional
                  ? "ok"
                  : at(fmt::format("missing field `{}`", field.name), without.size()));

    for (const Boundary& c : boundaries<Type>()) {
      for (const Form form : {Form::Object, Form::Array}) {
        std::size_t start = 0;
        std::size_t end = 0;
        const std::string text = written(full, form, Override{position, c.text, &start, &end});
        const std::string wanted =
            c.outcome == "ok" ? "ok" : at(c.outcome, column_of(c.where, start, end));
        EXPECT_EQ(outcome<M>(text), wanted) << text;
      }
    }
    ++position;
  });

  // Unknown keys are skipped with their values, however deep; a key "0" is no position.
  std::string extra = object.substr(0, object.size() - 1) +
                      R"(,"":[[[{"a":[1,{"b":null}]}]]],"0":{},"Z":"\u00e9"})";
  EXPECT_EQ(outcome(extra, &full), "ok") << extra;
}

TEST(CatalogJson, EveryMessageFollowsTheRules) {
  check_message<ValueMsg>({"ok"});
  check_message<ArrayMsg>({"missing field `value`"});
  check_message<VidMsg>({"missing field `id_int`"});
  check_message<EidMsg>({"missing field `label`"});
  check_message<VertexMsg>({"missing field `properties`"});
  check_message<EdgeMsg>({"missing field `properties`"});
  check_message<SubPathMsg>({"ok"});
  check_message<PathMsg>({"missing field `sub_paths`"});
  check_message<PathWithProMsg>({"missing field `properties`"});
  check_message<GraphMsg>({"missing field `graph_id`"});
  check_message<PropertyMsg>({"missing field `property_id`"});
  check_message<IndexPropertyMsg>({"missing field `property_id`"});
  check_message<VertexSchemaMsg>({"missing field `composited_gid`"});
  check_message<EdgeSchemaMsg>({"missing field `composited_gid`"});
  check_message<IndexSchemaMsg>({"missing field `index_id`"});
  check_message<VertexTypePairMsg>({"missing field `from_id`"});
  check_message<PartitionSchemaMsg>({"missing field `method`"});
}

// ---- The oneof.

std::string value_outcome(std::string_view text) {
  JsonReader reader(text, JsonForm::Text);
  JsonResult<ValueMsg> read = deserialize_catalog_json<ValueMsg>(reader);
  if (!read.ok()) return json_error_display(read.error());
  return message_debug(*read, false);
}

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
  for (const auto& c : cases) EXPECT_EQ(value_outcome(c.text), c.outcome) << c.text;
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
  const std::string level_127 = open + R"({"object":{"ValueVid":[1,"a"]}})" + close;
  const std::string level_128 = open + R"({"object":{"ValueEid":[[1,"a"],null,"",0]}})" + close;
  EXPECT_EQ(outcome<ValueMsg>(level_127), "ok");
  EXPECT_EQ(outcome<ValueMsg>(level_128), at("recursion limit exceeded", open.size() + 24));
}

}  // namespace
}  // namespace velmoran
