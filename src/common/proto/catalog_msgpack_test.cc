// The MessagePack readers of every catalog message, held by one table: each message's
// sample, filled field by field, becomes a row per field (its value written in each form by
// a writer of this test, and the extremes of its kind), and the failure cases the rules name
// are made from those rows.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec/msgpack_input.h"
#include "common/proto/catalog_readers.h"
#include "common/proto/message_debug.h"
#include "support/bytes_test_util.h"
#include "support/catalog_rules_test_util.h"
#include "support/catalog_sample_test_util.h"
#include "support/half_stack_test_util.h"

namespace velmoran {
namespace {

using velmoran::testing::hex_bytes;
using velmoran::testing::kDeepestCatalogStack;
using velmoran::testing::run_on_stack;
using velmoran::testing::value_of;

// ---- A small MessagePack writer, independent of the readers.

void put_big_endian(std::string& out, std::uint64_t value, int bytes) {
  // Writes the low `bytes` bytes of value, most significant first: with bytes 2 and value 0x0123
  // the shift runs 8 then 0 and emits 01 then 23. Bits above those bytes are dropped.
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xff));
  }
}

// Picks one of three MessagePack forms and skips the uint8 and uint16 ones: a positive fixint
// below 0x80, uint32 (0xce) up to 0xffffffff, and uint64 (0xcf) above that. For example, 200
// becomes ce 00 00 00 c8.
void put_unsigned(std::string& out, std::uint64_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value <= 0xffffffff) {
    out.push_back(static_cast<char>(0xce));
    put_big_endian(out, value, 4);
  } else {
    out.push_back(static_cast<char>(0xcf));
    put_big_endian(out, value, 8);
  }
}

// Non-negative values go through put_unsigned. Values from -32 to -1 fit a one-byte negative
// fixint, whose two's complement byte is the value itself, so -1 becomes ff. Anything lower takes
// the int64 form (0xd3) with all 8 two's complement bytes.
void put_signed(std::string& out, std::int64_t value) {
  if (value >= 0) return put_unsigned(out, static_cast<std::uint64_t>(value));
  if (value >= -32) {
    out.push_back(static_cast<char>(value));
    return;
  }
  out.push_back(static_cast<char>(0xd3));
  put_big_endian(out, static_cast<std::uint64_t>(value), 8);
}

// Every text uses the str8 form (0xd9) with a one-byte length, so names and values written here
// must stay within 255 bytes.
void put_str(std::string& out, std::string_view text) {
  out.push_back(static_cast<char>(0xd9));
  out.push_back(static_cast<char>(text.size()));
  out += text;
}

// An array (0x90) or map (0x80) header: the fixed form, or the 16-bit one from 16 on.
void put_header(std::string& out, std::uint8_t fixed_marker, std::size_t count) {
  // The fixed form ORs the count into the marker's low nibble, so 3 entries with 0x90 give 0x93.
  // From 16 on it switches to array16 (0xdc) or map16 (0xde), so 16 gives dc 00 10.
  if (count < 16) return out.push_back(static_cast<char>(fixed_marker | count));
  out.push_back(static_cast<char>(fixed_marker == 0x90 ? 0xdc : 0xde));
  put_big_endian(out, count, 2);
}

// The header states `count`, but the body is appended as given, so callers can pair a deliberately
// wrong count (count - 1 or count + 1) with a body to build length failures.
std::string with_header(std::uint8_t fixed_marker, std::size_t count, std::string_view body) {
  std::string out;
  put_header(out, fixed_marker, count);
  out += body;
  return out;
}

// Names keys each map entry by field name, Indexes by field position, Mixed alternates between the
// two, and Array writes a positional array with no keys. kForms lists all four so check_message
// writes the sample in each.
enum class Form { Names, Indexes, Mixed, Array };
constexpr std::array kForms{Form::Names, Form::Indexes, Form::Mixed, Form::Array};

// The key of the field at `position`, where the form has keys.
void put_key(std::string& out, Form form, std::size_t position, std::string_view name) {
  // Array form has no keys at all.
  if (form == Form::Array) return;
  // In Mixed form even positions are keyed by name and odd ones by index: position 0 gets its
  // name, position 1 the integer 1, position 2 its name again.
  if (form == Form::Names || (form == Form::Mixed && position % 2 == 0)) {
    put_str(out, name);
  } else {
    put_unsigned(out, position);
  }
}

// The scalar writers ignore the form; it matters only for nested messages, lists of them and the
// oneof.
void put_value(std::string& out, Form, std::uint32_t value) { put_unsigned(out, value); }
void put_value(std::string& out, Form, std::uint64_t value) { put_unsigned(out, value); }
void put_value(std::string& out, Form, std::int32_t value) { put_signed(out, value); }
void put_value(std::string& out, Form, std::int64_t value) { put_signed(out, value); }
void put_value(std::string& out, Form, bool value) { out.push_back(value ? '\xc3' : '\xc2'); }
void put_value(std::string& out, Form, const std::string& value) { put_str(out, value); }
void put_value(std::string& out, Form form, const Object& value);

// Writes a message as a map or an array whose count is the field count, then each field in
// for_each_catalog_field order with positions from 0. Nested messages pass the same form down, so
// the whole tree shares one form.
template <CatalogMessage M>
void put_value(std::string& out, Form form, const M& value) {
  put_header(out, form == Form::Array ? 0x90 : 0x80, kCatalogFieldCount<M>);
  std::size_t position = 0;
  for_each_catalog_field<M>([&](const auto& field) {
    put_key(out, form, position++, field.name);
    put_value(out, form, field.of(value));
  });
}
template <typename T>
void put_value(std::string& out, Form form, const std::optional<T>& value) {
  // An empty optional becomes nil (0xc0); otherwise the contained value is written as if it were
  // required.
  if (!value) return out.push_back('\xc0');
  put_value(out, form, *value);
}
template <typename T>
void put_value(std::string& out, Form form, const std::vector<T>& values) {
  // A list is an array in every form, including Names; only its elements follow the form.
  put_header(out, 0x90, values.size());
  for (const T& value : values) put_value(out, form, value);
}

// The samples hold only ValueI32 payloads.
void put_value(std::string& out, Form form, const Object& value) {
  // Unset is written as nil. A set value becomes a one-entry map: in Indexes form the key is
  // index() - 1, which turns the tag (counting Unset first) into the zero-based variant index read
  // on the wire; in the other forms the key is the variant's name. The payload is written as a
  // ValueI32.
  if (value.index() == ObjectTag::Unset) return out.push_back('\xc0');
  put_header(out, 0x80, 1);
  if (form == Form::Indexes) {
    put_unsigned(out, value.index() - 1);
  } else {
    put_str(out, object_variant_name(value.index()));
  }
  put_signed(out, std::get<ObjectTag::ValueI32>(value));
}

// ---- Outcomes.

template <CatalogMessage M>
std::string outcome(std::string_view bytes, const M* expected = nullptr) {
  // Returns the reader's own error text if it fails. Bytes left unread, or a marker still held
  // back, count as failure even when the read succeeded. The comparison runs only when an expected
  // value is passed.
  MsgpackInput input(bytes);
  MpResult<M> read = deserialize_catalog_mp<M>(input);
  if (!read.ok()) return message_pack_error_text(read.error());
  if (input.remaining() != 0 || input.holds_marker()) return "input left over";
  if (expected != nullptr && !(*read == *expected)) {
    return "read " + message_debug(*read, false) + "\nwanted " + message_debug(*expected, false);
  }
  return "ok";
}

// A byte text in hex and what reading it gives: "ok" or the failure text.
struct Boundary {
  std::string text;
  std::string outcome;
};
using Cases = std::vector<Boundary>;

// MessagePack to the rule table (catalog_rules_test_util.h).
struct MsgpackRules {
  static constexpr const auto& kForms = velmoran::kForms;
  // The hex of nil, the text this format gives an unset option.
  static constexpr std::string_view kUnset = "c0";
  // Forwards to the put_value overloads above, so the rule table writes values with this test's
  // writer, not the readers.
  static void put(std::string& out, Form form, const auto& value) { put_value(out, form, value); }
  template <CatalogMessage M>
  static std::string outcome(std::string_view bytes, const M* expected) {
    return velmoran::outcome<M>(bytes, expected);
  }
  static Cases boundaries(FieldKind kind, std::string_view message);
};

// The out-of-range and accepted extremes of each number kind, and what a nil does to each
// required field.
Cases MsgpackRules::boundaries(FieldKind kind, std::string_view message) {
  // Each row's hex replaces one field's value in a Mixed-form sample (see check_field). Accepted
  // rows show that any integer marker is taken if the value fits the kind: d0 07 (an int8) fills a
  // u32, and a uint32-marked 0x7fffffff fills an i32.
  switch (kind) {
    case FieldKind::UInt32:
      return Cases{
          {"ce ff ff ff ff", "ok"},
          {"d0 07", "ok"},
          {"cf 00 00 00 01 00 00 00 00", "invalid value: integer `4294967296`, expected u32"},
          {"ff", "invalid value: integer `-1`, expected u32"},
          {"c0", "invalid type: unit value, expected u32"}};
    case FieldKind::Int32:
      return Cases{
          {"d2 80 00 00 00", "ok"},
          {"ce 7f ff ff ff", "ok"},
          {"ce b2 d0 5e 00", "invalid value: integer `3000000000`, expected i32"},
          {"cb 3f f8 00 00 00 00 00 00", "invalid type: floating point `1.5`, expected i32"}};
    case FieldKind::UInt64:
      // A fixstr where a u64 is wanted is refused by marker, with no type text.
      return Cases{{"cf ff ff ff ff ff ff ff ff", "ok"},
                   {"ff", "invalid value: integer `-1`, expected u64"},
                   {"a1 35", "unexpected marker 0xa1"}};
    case FieldKind::Int64:
      return Cases{{"d3 80 00 00 00 00 00 00 00", "ok"},
                   {"cf 7f ff ff ff ff ff ff ff", "ok"},
                   {"cf 80 00 00 00 00 00 00 00",
                    "invalid value: integer `9223372036854775808`, expected i64"}};
    case FieldKind::Bool:
      return Cases{{"c2", "ok"}, {"01", "invalid type: integer `1`, expected a boolean"}};
    // A bin is accepted as a string only when its bytes are UTF-8. Invalid bytes in a bin report a
    // byte array, while the same bytes in a str report invalid UTF-8.
    case FieldKind::Text:
      return Cases{{"c4 03 \"abc\"", "ok"},
                   {"a0", "ok"},
                   {"c4 01 ff", "invalid value: byte array, expected a string"},
                   {"a1 ff", "invalid UTF-8"},
                   {"c0", "invalid type: unit value, expected a string"}};
    // A bin stands in for a sequence of its bytes as integers: an empty bin is an empty list, and
    // a one-byte bin offers the integer 5 where a message element is wanted.
    case FieldKind::MessageList:
      return Cases{
          {"c4 00", "ok"},
          {"c0", "invalid type: unit value, expected a sequence"},
          {"80", "invalid type: map, expected a sequence"},
          {"c4 01 05", fmt::format("invalid type: integer `5`, expected struct {}", message)}};
    case FieldKind::Message:
      return Cases{{"05", fmt::format("invalid type: integer `5`, expected struct {}", message)},
                   {"c0", fmt::format("invalid type: unit value, expected struct {}", message)}};
    case FieldKind::Oneof:
      // Nil leaves the oneof unset. A bare variant name carries no payload and is refused, because
      // the reader wants a newtype variant.
      return Cases{{"c0", "ok"},
                   {R"(a9 "ValueBool")", "invalid type: unit variant, expected newtype variant"}};
  }
  // Reached only for a kind outside the enumerators; such a field gets no boundary rows.
  return {};
}

// ---- The rules, checked on the table of the message under test.

using FieldCase = velmoran::testing::FieldCase<MsgpackRules>;
using MessageCase = velmoran::testing::MessageCase<MsgpackRules>;

template <CatalogMessage M>
MessageCase message_case() {
  // Builds M's table through the shared rule helper, parameterised by MsgpackRules so its values
  // are written and read as MessagePack.
  return velmoran::testing::message_case<MsgpackRules, M>();
}

// One field written over by raw bytes, to turn a good message into a failure case.
struct Override {
  // The default position is the largest size_t, which no field can reach, so an Override left at
  // its default writes the sample unchanged.
  std::size_t position = static_cast<std::size_t>(-1);
  std::string bytes;
};

// The entries or elements of the sample, without its header.
std::string body(const MessageCase& message, Form form, const Override& over = {}) {
  std::string out;
  for (std::size_t position = 0; position < message.fields.size(); ++position) {
    const FieldCase& field = message.fields[position];
    put_key(out, form, position, field.name);
    // The overridden field still gets its key, so only its value bytes change; the raw bytes go in
    // as they are and may not match the field's kind.
    out += position == over.position ? over.bytes : value_of(field, form);
  }
  return out;
}

std::string written(const MessageCase& message, Form form, const Override& over = {}) {
  // The header counts every field even when one value is overridden, so the byte text stays a
  // well-formed container.
  return with_header(form == Form::Array ? 0x90 : 0x80, message.fields.size(),
                     body(message, form, over));
}

// What whole-message inputs give for one message. The expected texts show that a bin's bytes are
// read as an array of small integers, so each bin length hits a different field or length check.
struct Expectations {
  std::string_view missing;              // of an empty map; "ok" when every field is optional
  std::array<std::string_view, 4> bins;  // of the bins 01 02 03 cut to 0, 1, 2 and 3 bytes
};

void check_field(const MessageCase& message, std::size_t position) {
  const std::size_t count = message.fields.size();
  const FieldCase& field = message.fields[position];
  SCOPED_TRACE(field.name);
  // The field given again after the complete message, after a nil when it may take one.
  std::string again = body(message, Form::Names);
  // The field's name is repeated after the complete sample, with a nil value and a count of count
  // + 1. The expected duplicate error shows that the repeat is refused before its nil is checked
  // against the field's kind.
  put_str(again, field.name);
  again += "\xc0";
  EXPECT_EQ(message.outcome(with_header(0x80, count + 1, again), false),
            fmt::format("duplicate field `{}`", field.name));
  // An optional field first given as nil and then given its real value still counts as a
  // duplicate, so a nil occurrence counts as the field having been given.
  if (field.presence == Presence::Optional) {
    std::string nil_first = body(message, Form::Names, Override{position, "\xc0"});
    put_str(nil_first, field.name);
    nil_first += value_of(field, Form::Names);
    EXPECT_EQ(message.outcome(with_header(0x80, count + 1, nil_first), false),
              fmt::format("duplicate field `{}`", field.name));
  }

  // The field left out.
  std::string without;
  // Writes every other field by name, under a map header of count - 1 entries.
  for (std::size_t other = 0; other < count; ++other) {
    if (other == position) continue;
    put_str(without, message.fields[other].name);
    without += value_of(message.fields[other], Form::Names);
  }
  // A missing optional field reads as ok, and a missing required field is named in the error.
  EXPECT_EQ(
      message.outcome(with_header(0x80, count - 1, without), false),
      field.presence == Presence::Optional ? "ok" : fmt::format("missing field `{}`", field.name));

  // Boundary rows go into Mixed form, so the field under test is keyed by name or by index
  // depending on whether its position is even or odd.
  for (const auto& [hex, text] : field.boundaries) {
    EXPECT_EQ(
        message.outcome(written(message, Form::Mixed, Override{position, hex_bytes(hex)}), false),
        text)
        << hex;
  }
}

void check_message(const MessageCase& message, const Expectations& expect) {
  const std::size_t count = message.fields.size();
  SCOPED_TRACE(message.name);

  // Each form must read back equal to the sample (expected is passed as true), not merely succeed.
  for (const Form form : kForms) {
    EXPECT_EQ(message.outcome(written(message, form), true), "ok")
        << "form " << static_cast<int>(form);
  }

  std::string all_but_last;
  // Writes the first count - 1 fields positionally. For ValueMsg, with count 1, this gives an
  // empty array and the text "invalid length 0, expected struct ValueMsg with 1 element", with
  // "element" singular.
  for (std::size_t element = 0; element + 1 < count; ++element) {
    all_but_last += value_of(message.fields[element], Form::Array);
  }
  EXPECT_EQ(message.outcome(with_header(0x90, count - 1, all_but_last), false),
            fmt::format("invalid length {}, expected struct {} with {} {}", count - 1, message.name,
                        count, count == 1 ? "element" : "elements"));
  // One nil element past the last field. The expected text names the field count, not count + 1:
  // for ValueMsg, "92 c0 c0" gives "invalid length 1".
  EXPECT_EQ(
      message.outcome(with_header(0x90, count + 1, body(message, Form::Array) + "\xc0"), false),
      fmt::format("invalid length {}", count));

  const std::string bin_bytes = hex_bytes("01 02 03");
  // Sends c4, a length byte from 0 to 3, then that many leading bytes of 01 02 03, checking each
  // against bins[length].
  for (std::size_t length = 0; length < expect.bins.size(); ++length) {
    EXPECT_EQ(message.outcome(
                  hex_bytes("c4") + static_cast<char>(length) + bin_bytes.substr(0, length), false),
              expect.bins[length])
        << "bin of " << length;
  }

  // An empty map names the first required field the reader finds missing, or reads as ok when no
  // field is required.
  EXPECT_EQ(message.outcome(hex_bytes("80"), false), expect.missing);

  for (std::size_t position = 0; position < count; ++position) check_field(message, position);

  // Unknown keys are skipped with their values, whatever they hold.
  std::string extra = body(message, Form::Names) + hex_bytes(R"(a1 "?" 81 a1 "x" a1 ff)");
  // After an unknown name key whose value is a map holding invalid UTF-8, this adds the integer
  // key count, one past the last field index, with an empty bin. The map declares count + 2
  // entries. Both unknown values must be skipped without being decoded.
  put_unsigned(extra, count);
  extra += hex_bytes("c4 00");
  EXPECT_EQ(message.outcome(with_header(0x80, count + 2, extra), true), "ok");
}

// A bin's first byte, 1, landing on an optional field. Reading stops at that first element, so
// bins of 1, 2 and 3 bytes all give this text.
constexpr std::string_view kOption = "invalid type: integer `1`, expected option";

// Each message's expectations trace the bin bytes 1, 2, 3 through its leading fields: an integer
// byte that fits a numeric field passes and shortens the message, and the first byte landing on a
// string, list or option field stops the read.
TEST(CatalogMsgpack, EveryMessageFollowsTheRules) {
  check_message(
      message_case<ValueMsg>(),
      {"ok",
       {"invalid length 0, expected struct ValueMsg with 1 element", kOption, kOption, kOption}});
  check_message(message_case<ArrayMsg>(),
                {"missing field `value`",
                 {"invalid length 0, expected struct ArrayMsg with 1 element",
                  "invalid type: integer `1`, expected a sequence",
                  "invalid type: integer `1`, expected a sequence",
                  "invalid type: integer `1`, expected a sequence"}});
  // VidMsg's first field takes the integer 1; with one byte the array is short, and at two bytes
  // the integer 2 lands on label, which wants a string.
  check_message(message_case<VidMsg>(),
                {"missing field `id_int`",
                 {"invalid length 0, expected struct VidMsg with 2 elements",
                  "invalid length 1, expected struct VidMsg with 2 elements",
                  "invalid type: integer `2`, expected a string",
                  "invalid type: integer `2`, expected a string"}});
  check_message(
      message_case<EidMsg>(),
      {"missing field `label`",
       {"invalid length 0, expected struct EidMsg with 4 elements", kOption, kOption, kOption}});
  check_message(
      message_case<VertexMsg>(),
      {"missing field `properties`",
       {"invalid length 0, expected struct VertexMsg with 2 elements", kOption, kOption, kOption}});
  check_message(
      message_case<EdgeMsg>(),
      {"missing field `properties`",
       {"invalid length 0, expected struct EdgeMsg with 2 elements", kOption, kOption, kOption}});
  check_message(message_case<SubPathMsg>(),
                {"ok",
                 {"invalid length 0, expected struct SubPathMsg with 2 elements", kOption, kOption,
                  kOption}});
  check_message(
      message_case<PathMsg>(),
      {"missing field `sub_paths`",
       {"invalid length 0, expected struct PathMsg with 2 elements", kOption, kOption, kOption}});
  check_message(message_case<PathWithProMsg>(),
                {"missing field `properties`",
                 {"invalid length 0, expected struct PathWithProMsg with 2 elements", kOption,
                  kOption, kOption}});
  check_message(message_case<GraphMsg>(),
                {"missing field `graph_id`",
                 {"invalid length 0, expected struct GraphMsg with 10 elements",
                  "invalid length 1, expected struct GraphMsg with 10 elements",
                  "invalid type: integer `2`, expected a string",
                  "invalid type: integer `2`, expected a string"}});
  check_message(message_case<PropertyMsg>(),
                {"missing field `property_id`",
                 {"invalid length 0, expected struct PropertyMsg with 14 elements",
                  "invalid length 1, expected struct PropertyMsg with 14 elements",
                  "invalid type: integer `2`, expected a string",
                  "invalid type: integer `2`, expected a string"}});
  check_message(message_case<IndexPropertyMsg>(),
                {"missing field `property_id`",
                 {"invalid length 0, expected struct IndexPropertyMsg with 4 elements",
                  "invalid length 1, expected struct IndexPropertyMsg with 4 elements",
                  "invalid type: integer `2`, expected a string",
                  "invalid type: integer `2`, expected a string"}});
  // VertexSchemaMsg's first three fields all take integers, so bins up to 2 bytes end in length
  // errors, and only the third byte reaches the string vertex_type_name.
  check_message(message_case<VertexSchemaMsg>(),
                {"missing field `composited_gid`",
                 {"invalid length 0, expected struct VertexSchemaMsg with 13 elements",
                  "invalid length 1, expected struct VertexSchemaMsg with 13 elements",
                  "invalid length 2, expected struct VertexSchemaMsg with 13 elements",
                  "invalid type: integer `3`, expected a string"}});
  check_message(message_case<EdgeSchemaMsg>(),
                {"missing field `composited_gid`",
                 {"invalid length 0, expected struct EdgeSchemaMsg with 14 elements",
                  "invalid length 1, expected struct EdgeSchemaMsg with 14 elements",
                  "invalid length 2, expected struct EdgeSchemaMsg with 14 elements",
                  "invalid type: integer `3`, expected a string"}});
  check_message(message_case<IndexSchemaMsg>(),
                {"missing field `index_id`",
                 {"invalid length 0, expected struct IndexSchemaMsg with 12 elements",
                  "invalid length 1, expected struct IndexSchemaMsg with 12 elements",
                  "invalid type: integer `2`, expected a string",
                  "invalid type: integer `2`, expected a string"}});
  check_message(message_case<VertexTypePairMsg>(),
                {"missing field `from_id`",
                 {"invalid length 0, expected struct VertexTypePairMsg with 5 elements",
                  "invalid length 1, expected struct VertexTypePairMsg with 5 elements",
                  "invalid length 2, expected struct VertexTypePairMsg with 5 elements",
                  "invalid type: integer `3`, expected a string"}});
  check_message(message_case<PartitionSchemaMsg>(),
                {"missing field `method`",
                 {"invalid length 0, expected struct PartitionSchemaMsg with 2 elements",
                  "invalid type: integer `1`, expected a string",
                  "invalid type: integer `1`, expected a string",
                  "invalid type: integer `1`, expected a string"}});
}

// ---- The oneof.

std::string object_outcome(std::string_view hex) {
  // Unlike outcome, this does not check for leftover input; on success it returns the debug text
  // so a case can show which variant and payload were read.
  const std::string bytes = hex_bytes(hex);
  MsgpackInput input(bytes);
  MpResult<ValueMsg> read = deserialize_catalog_mp<ValueMsg>(input);
  if (!read.ok()) return message_pack_error_text(read.error());
  return message_debug(*read, false);
}

TEST(CatalogMsgpack, ObjectVariantsByNameAndIndex) {
  // Each object text follows the prefix 81 00, a one-entry map whose key is field index 0, the
  // object field.
  const struct {
    std::string_view object;  // the value of the key `object`
    std::string_view debug;
  } cases[] = {
      {R"(81 a9 "ValueBool" c3)", "ValueBool(true)"},
      {R"(81 a8 "ValueStr" c4 02 68 69)", "ValueStr([104, 105])"},
      {R"(81 a8 "ValueStr" 92 68 69)", "ValueStr([104, 105])"},
      {R"(81 02 01)", "ValueFloat(1.0)"},
      {R"(81 03 cb 3f f8 00 00 00 00 00 00)", "ValueDouble(1.5)"},
      {R"(81 a8 "ValueI32" 05)", "ValueI32(5)"},
      {R"(81 04 05)", "ValueI32(5)"},
      {R"(81 05 ff)", "ValueI64(-1)"},
      {R"(81 06 cf ff ff ff ff ff ff ff ff)", "ValueU64(18446744073709551615)"},
      {R"(81 07 81 a5 "value" c4 00)", "ValueArray(ArrayMsg { value: [] })"},
      {R"(81 08 92 07 a1 "v")", R"(ValueVid(VidMsg { id_int: 7, label: "v" }))"},
      {R"(81 09 92 c0 90)", "ValueVertex(VertexMsg { vid: None, properties: [] })"},
      {R"(81 0a 92 c0 90)", "ValueEdge(EdgeMsg { eid: None, properties: [] })"},
      {R"(81 0b 94 c0 c0 a0 00)",
       R"(ValueEid(EidMsg { src_vid: None, dst_vid: None, label: "", ts: 0 }))"},
      {R"(81 0c 92 c0 90)", "ValuePath(PathMsg { src_vid: None, sub_paths: [] })"},
      {R"(81 0d 92 c0 90)", "ValuePathWithProperty(PathWithProMsg { path: None, properties: [] })"},
      {R"(81 0e 9a 01 a0 a0 a0 a0 02 03 04 a0 ff)",
       R"(ValueGraphSchema(GraphMsg { graph_id: 1, graph_name: "", charset_name: "", )"
       R"(collate_name: "", comment: "", create_time: 2, partition_number: 3, )"
       R"(replica_number: 4, status: "", version: -1 }))"},
      {R"(81 0f 9d 01 02 a0 00 00 a0 a0 00 90 c0 c2 a0 90)",
       R"(ValueVertexSchema(VertexSchemaMsg { composited_gid: 1, vertex_type_id: 2, )"
       R"(vertex_type_name: "", schema_version: 0, data_version: 0, status: "", key_type: "", )"
       R"(key_length: 0, properties: [], partition_schema: None, temporal: false, comment: "", )"
       R"(indexes: [] }))"},
      {R"(81 10 9e 01 02 a0 00 00 a0 90 90 c0 c2 a0 90 c0 cf ff ff ff ff ff ff ff ff)",
       R"(ValueEdgeSchema(EdgeSchemaMsg { composited_gid: 1, edge_type_id: 2, )"
       R"(edge_type_name: "", schema_version: 0, data_version: 0, status: "", properties: [], )"
       R"(vertex_type_pair: [], partition_schema: None, temporal: false, comment: "", )"
       R"(indexes: [], temporal_unit: None, temporal_epoch: Some(18446744073709551615) }))"},
      {R"(81 11 9c 01 a0 a0 02 90 a0 03 c3 ff c2 c0 c2)",
       R"(ValueIndexSchema(IndexSchemaMsg { index_id: 1, index_name: "", index_type: "", )"
       R"(composited_gid: 2, properties: [], status: "", type_id: 3, unique: true, version: -1, )"
       R"(is_fulltext: false, v_index_type: None, is_primary_key: false }))"},
      {R"(81 12 95 01 02 a0 c0 a1 "b")",
       R"(ValueVertexTypePair(VertexTypePairMsg { from_id: 1, to_id: 2, status: "", )"
       R"(from_name: None, to_name: Some("b") }))"},
      {R"(81 13 ce ff ff ff ff)", "ValueU32(4294967295)"},
      {R"(81 c4 08 "ValueU32" 00)", "ValueU32(0)"},
  };
  // Variants are keyed by name (str or bin) or by index. ValueStr accepts a bin or an array of
  // integers, and both print as the same byte list.
  for (const auto& c : cases) {
    EXPECT_EQ(object_outcome(fmt::format("81 00 {}", c.object)),
              fmt::format("ValueMsg {{ object: Some({}) }}", c.debug))
        << c.object;
  }
}

TEST(CatalogMsgpack, ObjectRefusals) {
  // The full list of variant names that every unknown-variant refusal quotes.
  const std::string every_name(velmoran::testing::kObjectVariantList);
  const struct {
    std::string_view object;
    std::string text;
  } cases[] = {
      {R"(81 14 00)", "invalid value: integer `20`, expected variant index 0 <= i < 20"},
      {R"(81 ff 00)", "invalid type: integer `-1`, expected variant identifier"},
      {R"(81 a9 "valuebool" c3)", "unknown variant `valuebool`, expected " + every_name},
      {R"(81 c4 02 ff 41 c3)",
       "unknown variant `\xef\xbf\xbd"
       "A`, expected " +
           every_name},
      {R"(81 a2 ff 41 c3)", "invalid UTF-8"},
      {R"(a9 "ValueBool")", "invalid type: unit variant, expected newtype variant"},
      {R"(00)", "invalid type: unit variant, expected newtype variant"},
      {R"(a4 "Nope")", "unknown variant `Nope`, expected " + every_name},
      {R"(80)", "invalid length 0"},
      {R"(82 00 c3 01 c4 00)", "invalid length 2"},
      {R"(91 00)", "invalid type: sequence, expected variant identifier"},
      {R"(81 08 c0)", "invalid type: unit value, expected struct VidMsg"},
      {R"(81 00 01)", "invalid type: integer `1`, expected a boolean"},
      {R"(81 13 ff)", "invalid value: integer `-1`, expected u32"},
      {R"(81 01 a2 "hi")", "invalid type: string \"hi\", expected a sequence"},
      {R"(81 07 80)", "missing field `value`"},
      {R"(81 00)", "unexpected end of input"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(object_outcome(fmt::format("81 00 {}", c.object)), c.text) << c.object;
  }
  // Unset: nil, an empty map, an array holding nil.
  for (const std::string_view unset : {"81 00 c0", "80", "91 c0", R"(81 a6 "object" c0)"}) {
    EXPECT_EQ(object_outcome(unset), "ValueMsg { object: None }") << unset;
  }
  EXPECT_EQ(object_outcome("90"), "invalid length 0, expected struct ValueMsg with 1 element");
  EXPECT_EQ(object_outcome("92 c0 c0"), "invalid length 1");
  // Index 0 and the name object key the same field, so giving both is a duplicate.
  EXPECT_EQ(object_outcome("82 00 c0 a6 \"object\" c0"), "duplicate field `object`");
}

// ---- Depth: the deepest input the budget admits decodes on the main thread's stack.

std::string repeated(std::string_view hex, std::size_t times) {
  // Concatenates `times` copies of the bytes of one hex text.
  const std::string bytes = hex_bytes(hex);
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += bytes;
  return out;
}

TEST(CatalogMsgpack, NestsToTheLastLevelOfTheBudget) {
  // ValueMsg {object: ValueArray(ArrayMsg {value: [ ... ]})}: three levels a turn.
  const std::string turn = R"(81 00 81 07 81 00 91)";
  // The innermost list is empty, or holds one more ValueMsg.
  const std::string last_level = repeated(turn, 340) + hex_bytes("81 00 81 07 81 00 90");
  // Where last_level ends its innermost list empty, one_more has 341 full turns and then an empty
  // map, which is one further ValueMsg with its object unset.
  const std::string one_more = repeated(turn, 341) + hex_bytes("80");
  EXPECT_EQ(outcome<ValueMsg>(last_level), "ok");
  EXPECT_EQ(outcome<ValueMsg>(one_more), "nesting too deep");

  // Through a property's default value, whose frames are the widest: four levels a turn.
  const std::string schema_head = "81 00 81 0f 9d 00 00 a0 00 00 a0 a0 00 91 9e 00 a0 a0 00 c2 c2";
  const std::string schema_tail = "00 00 a0 c2 c2 c0 c2 c0 c2 a0 90";
  const std::string deep =
      repeated(schema_head, 255) + hex_bytes("c0") + repeated(schema_tail, 255);
  EXPECT_EQ(outcome<ValueMsg>(deep), "ok");
}

// ---- Printing: every depth the budget admits is read and prints in full, within the stack
// stated for the deepest catalog answer.

std::size_t count_of(std::string_view text, std::string_view part) {
  // Counts non-overlapping matches by resuming the search after each one, so "aaaa" holds "aa"
  // twice.
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

std::string times(std::string_view text, std::size_t count) {
  // Repeats a text `count` times.
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

TEST(CatalogMsgpack, TheDeepestMessagesPrintInFull) {
  const std::string array_turn = R"(81 00 81 07 81 00 91)";
  const std::string schema_head = "81 00 81 0f 9d 00 00 a0 00 00 a0 a0 00 91 9e 00 a0 a0 00 c2 c2";
  const std::string schema_tail = "00 00 a0 c2 c2 c0 c2 c0 c2 a0 90";
  // The plain form of one turn of each chain, around the turn inside it.
  const std::string array_open = "ValueMsg { object: Some(ValueArray(ArrayMsg { value: [";
  const std::string array_close = "] })) }";
  const std::string schema_open =
      "ValueMsg { object: Some(ValueVertexSchema(VertexSchemaMsg { composited_gid: 0, "
      "vertex_type_id: 0, vertex_type_name: \"\", schema_version: 0, data_version: 0, "
      "status: \"\", key_type: \"\", key_length: 0, properties: [PropertyMsg { property_id: 0, "
      "property_name: \"\", property_type: \"\", type_length: 0, nullable: false, "
      "primary_key: false, default_value: ";
  const std::string schema_close =
      ", index_num: 0, order: 0, comment: \"\", is_unique: false, is_full_text: false, "
      "v_index_type: None, is_oid: false }], partition_schema: None, temporal: false, "
      "comment: \"\", indexes: [] })) }";
  struct Case {
    std::string bytes;
    std::string plain;
    std::size_t records;  // in the pretty form, one line each
  };
  // The array chain prints 341 turns, each with a ValueMsg and an ArrayMsg record: 341 × 2 = 682.
  // The schema chain has 255 levels of ValueMsg, VertexSchemaMsg and PropertyMsg, giving 255 × 3 =
  // 765. Its outer 254 default values print as Some(...), and the innermost prints as None.
  const Case cases[] = {
      {repeated(array_turn, 340) + hex_bytes("81 00 81 07 81 00 90"),
       times(array_open, 341) + times(array_close, 341), 682},
      {repeated(schema_head, 255) + hex_bytes("c0") + repeated(schema_tail, 255),
       times(schema_open + "Some(", 254) + schema_open + "None" + schema_close +
           times(")" + schema_close, 254),
       765},
  };
  for (const Case& c : cases) {
    // Reading and both printings run on a stack of kDeepestCatalogStack bytes, so the deepest
    // input the budget admits must fit within it.
    run_on_stack(kDeepestCatalogStack, [&] {
      MsgpackInput input(c.bytes);
      const MpResult<ValueMsg> read = deserialize_catalog_mp<ValueMsg>(input);
      ASSERT_TRUE(read.ok()) << message_pack_error_text(read.error());
      const std::string plain = message_debug(*read, false);
      // Not EXPECT_EQ: a failure would print both texts of many kilobytes.
      EXPECT_TRUE(plain == c.plain) << plain.size() << " bytes, wanted " << c.plain.size();
      const std::string pretty = message_debug(*read, true);
      // Each record opens with "Msg {" and a line break in the pretty form, so counting that text
      // counts records.
      EXPECT_EQ(count_of(pretty, "Msg {\n"), c.records);
      // No "..." may appear, so no level is cut short in the pretty form.
      EXPECT_EQ(pretty.find("..."), std::string::npos);
    });
  }
}

}  // namespace
}  // namespace velmoran
