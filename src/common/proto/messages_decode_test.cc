/*
 * Checks the decoders of messages_decode.h against hand-written wire bytes, given as hex text or
 * built with field(), which wraps a body in one length-delimited field. single_cell and
 * nested_response place a value at a chosen depth inside a ClientResponse, so each message on the
 * path to a cell can be reached. Three readings of one answer are compared: the full tree decode,
 * the answer decode that keeps the data set as bytes, and the Checked walk that builds nothing.
 * They must fail with the same text or agree on every field. Allocation peaks check that bytes an
 * answer drops or keeps are neither held nor copied.
 */
#include "common/proto/messages_decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec/protobuf_wire.h"
#include "common/proto/data_set_table.h"
#include "common/proto/messages_decode_internal.h"
#include "support/allocation_cap_test_util.h"
#include "support/bytes_test_util.h"
#include "support/table_lines_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::AllocationPeak;
using ::velmoran::testing::byte_mutations;
using ::velmoran::testing::table_lines;

// "12 0a ff" -> the three bytes.
std::string hex(std::string_view text) {
  // Expects two hex digits per byte, with spaces skipped only between bytes; "12 0a" gives the
  // bytes 0x12 and 0x0a.
  std::string bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// Key (tag << 3 | 2), then the varint length, then the body; field(2, "") gives "12 00", and
// field(2, "abc") gives "12 03 61 62 63".
std::string field(std::uint32_t tag, std::string_view body) {
  ProtobufWriter writer;
  writer.write_length_delimited_field(tag, body);
  return std::move(writer).bytes();
}

// A ClientResponse whose result has one row holding the one value `value_body`.
std::string single_cell(std::string_view value_body) {
  // Innermost first: field 1 is ArrayMsg.value, the inner field 2 is DataSetMsg.row, and the outer
  // field 2 is ClientResponse.result.
  return field(2, field(2, field(1, value_body)));
}

const ValueMsg& cell_of(const ClientResponse& response) {
  // at() throws rather than reading past the end when the decode made no row or no value.
  return response.result->row.at(0).value.at(0);
}

std::string failure_text(std::string_view body) {
  // Decoding succeeded is told apart from every failure text by the word "decoded", which no
  // failure text equals.
  const auto decoded = decode_client_response(body);
  return decoded.ok() ? "decoded" : decoded.error().text();
}

// A failure names each field on its way out, so the innermost message comes first and
// ClientResponse last.
constexpr std::string_view kCellPath =
    "ValueMsg.object: ArrayMsg.value: DataSetMsg.row: ClientResponse.result: ";

struct FailureCase {
  std::string_view body;
  std::string text;
};

// One case per failure of the answer decoder, its text without the common prefix.
std::vector<FailureCase> client_response_failures() {
  const std::string cell_path = std::string(kCellPath);
  // For example, "08" is the key of state with no varint after it, and "12 02 1a 81" is a result
  // whose packed count has a length varint that never ends. "44" is an end group (field 8, wire
  // type 4) with no group open. "12 09 12 07 0a 05 4a 03 12 01 ff" reaches VidMsg.label through
  // ValueVid (field 9) and fails its UTF-8 check.
  return {
      {"00", "invalid tag value: 0"},
      {"0f", "invalid wire type value: 7"},
      {"0e", "invalid wire type value: 6"},
      {"80 80 80 80 10", "invalid key value: 4294967296"},
      {"ff ff ff ff ff ff ff ff ff 01", "invalid key value: 18446744073709551615"},
      {"ff ff ff ff ff ff ff ff ff ff 01", "invalid varint"},
      {"80", "invalid varint"},
      {"08", "ClientResponse.state: invalid varint"},
      {"08 ff ff ff ff ff ff ff ff ff 02", "ClientResponse.state: invalid varint"},
      {"0a 00", "ClientResponse.state: invalid wire type: LengthDelimited (expected Varint)"},
      {"0c", "ClientResponse.state: invalid wire type: EndGroup (expected Varint)"},
      {"22 05 01", "ClientResponse.data: buffer underflow"},
      {"32 80", "ClientResponse.meta: invalid varint"},
      {"12 05 01", "ClientResponse.result: buffer underflow"},
      {"12 01 00", "ClientResponse.result: invalid tag value: 0"},
      {"12 02 0a 05 61 62 63 64 65", "ClientResponse.result: delimited length exceeded"},
      {"12 02 1a 81", "DataSetMsg.count: ClientResponse.result: invalid varint"},
      {"12 03 1a 01 81 01", "DataSetMsg.count: ClientResponse.result: delimited length exceeded"},
      {"12 09 19 00 00 00 00 00 00 00 00",
       "DataSetMsg.count: ClientResponse.result: invalid wire type: SixtyFourBit (expected "
       "Varint)"},
      {"12 02 0a 7f", "DataSetMsg.header: ClientResponse.result: buffer underflow"},
      {"12 09 12 07 0a 05 4a 03 12 01 ff",
       "VidMsg.label: " + cell_path + "invalid string value: data is not UTF-8 encoded"},
      {"12 08 12 06 0a 04 4a 02 10 05",
       "VidMsg.label: " + cell_path + "invalid wire type: Varint (expected LengthDelimited)"},
      // The float of a value may read past the value's own length, but then the value
      // did not end where it said.
      {"12 09 12 07 0a 01 1d 00 00 80 3f",
       "ArrayMsg.value: DataSetMsg.row: ClientResponse.result: delimited length exceeded"},
      {"12 06 12 04 0a 02 1d 00", cell_path + "buffer underflow"},
      {"12 06 12 04 0a 02 21 00", cell_path + "buffer underflow"},
      {"12 06 12 04 0a 02 1a 00",
       cell_path + "invalid wire type: LengthDelimited (expected ThirtyTwoBit)"},
      {"12 06 12 04 0a 02 4d 00",
       cell_path + "invalid wire type: ThirtyTwoBit (expected LengthDelimited)"},
      {"44", "unexpected end group tag"},
      {"43 4c", "unexpected end group tag"},
      {"43 08 01", "invalid varint"},
      {"12 05 12 03 0a 01 0c",
       "ValueMsg.object: ArrayMsg.value: DataSetMsg.row: ClientResponse.result: invalid wire "
       "type: EndGroup (expected Varint)"},
  };
}

TEST(DecodeClientResponseTest, ReportsEachFailureWithItsPath) {
  const std::string prefix = "failed to decode Protobuf message: ";
  for (const FailureCase& failure : client_response_failures()) {
    SCOPED_TRACE(failure.body);
    // The prefix is the same for every failure, so only the path and description vary between
    // cases.
    EXPECT_EQ(failure_text(hex(failure.body)), prefix + failure.text);
  }
}

// The answer as the client's Query call keeps it agrees with the full decode: the same
// failure, or the same fields and, decoded later, the same data set or the same failure.
void expect_answer_agrees(std::string_view body) {
  // The same body is read twice: once as the full tree, and once as the Query call keeps it.
  const auto full = decode_client_response(body);
  const auto answer = decode_client_answer(std::string(body));
  if (!answer.ok()) {
    // The kept answer may fail only where the full decode fails too, and with the same text.
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(answer.error().text(), full.error().text());
    return;
  }
  // The kept fields, in ClientResponse's member order, with result left unset until its bytes are
  // decoded below.
  ClientResponse fields{answer->state,   std::nullopt, answer->session_id, answer->data,
                        answer->stmt_id, answer->meta, answer->client_info};
  if (answer->result) {
    // Beside a data set `data` is checked, and kept not at all.
    EXPECT_EQ(answer->data, "");
    // data is dropped beside a data set, so the full decode's data is put in before the two are
    // compared.
    if (full.ok()) fields.data = full->data;
    const auto data_set = decode_data_set_bytes(*answer->result);
    const std::optional<DecodeFailure> checked = kept_data_set_failure(*answer);
    // The walk of kept_data_set_failure and the full decode of the data set must agree on whether
    // the data set fails.
    ASSERT_EQ(checked.has_value(), !data_set.ok());
    if (!data_set.ok()) {
      EXPECT_EQ(checked->text(), data_set.error().text());
      ASSERT_FALSE(full.ok());
      // A failing data set must fail the full decode with the same text, even where a later field
      // is also broken.
      EXPECT_EQ(data_set.error().text(), full.error().text());
      return;
    }
    fields.result = *data_set;
  }
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(*full, fields);
}

TEST(DecodeClientAnswerTest, FailsAsTheFullDecodeFails) {
  for (const FailureCase& failure : client_response_failures()) {
    SCOPED_TRACE(failure.body);
    // Every failure case here has no valid data set before its fault, so each must fail in
    // decode_client_answer or in decode_data_set_bytes exactly as in failure_text.
    expect_answer_agrees(hex(failure.body));
  }
  // A failure after an undecodable data set: the data set's failure comes first.
  expect_answer_agrees(hex("12 06 12 04 0a 02 1d 00 08"));
}

TEST(DecodeClientAnswerTest, AgreesOnEveryMutationOfAnAnswer) {
  // The answer of ResultPrintsAsATable followed by session_id, data, stmt_id, meta and
  // client_info, so every field of the answer is covered.
  const std::string good = hex(
      "08 03 12 24 0a 01 61 0a 01 62 12 06 0a 02 28 05 0a 00 12 10 0a 05 12 03 78 0a 79 0a 07 12 "
      "05 23 73 6b 69 70 1a 02 01 02 18 07 22 02 ab cd 28 09 32 00 3a 01 ee");
  expect_answer_agrees(good);
  // Each body byte_mutations gives, good or not, must agree in the same way.
  for (const std::string& body : byte_mutations(good)) {
    SCOPED_TRACE(::testing::PrintToString(body));
    expect_answer_agrees(body);
  }
}

TEST(DecodeClientAnswerTest, KeepsTheDataSetAsItsBytes) {
  // Result (field 2) holds the three bytes "0a 01 61", the header "a"; stmt_id (field 5) is 9.
  const std::string body = hex("08 03 12 03 0a 01 61 28 09");
  const auto answer = decode_client_answer(body);
  ASSERT_TRUE(answer.ok());
  ASSERT_TRUE(answer->result.has_value());
  // The data set's bytes are the whole answer buffer, taken over rather than sliced out, and
  // single() gives its one part.
  EXPECT_EQ(answer->result->bytes, body);
  EXPECT_EQ(answer->result->single(), hex("0a 01 61"));
  EXPECT_EQ(answer->stmt_id, 9u);
}

TEST(DecodeClientAnswerTest, KeepsTheLastDataFieldInTheAnswersBuffer) {
  struct Case {
    std::string_view body;
    std::string_view data;
  };
  // Only the last data field counts: in "22 01 01 08 01 22 03 0a 0b 0c 3a 01 ee" the data "01" is
  // replaced by "0a 0b 0c". An empty or absent data field leaves data empty, and no case holds a
  // data set.
  const Case cases[] = {
      {"08 03 22 02 ab cd 28 09", "ab cd"},
      {"22 02 ab cd", "ab cd"},
      {"22 01 01 08 01 22 03 0a 0b 0c 3a 01 ee", "0a 0b 0c"},
      {"22 00 28 09", ""},
      {"08 03 28 09", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.body);
    const auto answer = decode_client_answer(hex(test.body));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer->data, hex(test.data));
    EXPECT_FALSE(answer->result.has_value());
  }
}

TEST(DecodeClientAnswerTest, KeepsNoDataBesideADataSet) {
  // data appears both before and after the data set; neither is kept.
  const std::string body = hex("22 02 ab cd 12 03 0a 01 61 22 01 ef");
  const auto answer = decode_client_answer(body);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->data, "");
  ASSERT_TRUE(answer->result.has_value());
  EXPECT_EQ(answer->result->single(), hex("0a 01 61"));
  EXPECT_EQ(answer->result->bytes, body);
}

TEST(DecodeClientAnswerTest, ADataSetInSeveralFieldsIsOnlyDecodedWhole) {
  // Two result fields, with state between them, make two parts, so single() has no single part to
  // give; the full decode merges their headers into "a" then "b".
  const auto answer = decode_client_answer(hex("12 03 0a 01 61 08 01 12 03 0a 01 62"));
  ASSERT_TRUE(answer.ok());
  ASSERT_TRUE(answer->result.has_value());
  EXPECT_EQ(answer->result->single(), std::nullopt);
  const auto data_set = decode_data_set_bytes(*answer->result);
  ASSERT_TRUE(data_set.ok());
  EXPECT_EQ(data_set->header, (std::vector<std::string>{"a", "b"}));
}

TEST(DecodeClientResponseTest, KeepsThePathAsPairs) {
  // A VidMsg label (field 2) sent as a varint, nested in ValueVid, in a row, in the result.
  const auto decoded = decode_client_response(hex("12 08 12 06 0a 04 4a 02 10 05"));
  ASSERT_FALSE(decoded.ok());
  const std::vector<DecodeFailurePathEntry> path = {{"VidMsg", "label"},
                                                    {"ValueMsg", "object"},
                                                    {"ArrayMsg", "value"},
                                                    {"DataSetMsg", "row"},
                                                    {"ClientResponse", "result"}};
  // The path keeps one message and field pair per level, innermost first; description() is the
  // text without the path or the prefix.
  EXPECT_EQ(decoded.error().path(), path);
  EXPECT_EQ(decoded.error().description(), "invalid wire type: Varint (expected LengthDelimited)");
}

TEST(DecodeClientResponseTest, EmptyBufferGivesEveryFieldAbsent) {
  // No field seen means every scalar stays at its default and every optional stays unset.
  const auto decoded = decode_client_response("");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded, ClientResponse{});
  EXPECT_FALSE(decoded->result.has_value());
  EXPECT_FALSE(decoded->meta.has_value());
}

TEST(DecodeClientResponseTest, ReadsEveryField) {
  // Trace: "08 03" state 3; "12 03 0a 01 61" result with header "a"; "18 07" session_id 7; "22 02
  // ab cd" data; "28 09" stmt_id 9; "32 00" meta present but empty; "3a 01 ee" client_info.
  const auto decoded =
      decode_client_response(hex("08 03 12 03 0a 01 61 18 07 22 02 ab cd 28 09 32 00 3a 01 ee"));
  ASSERT_TRUE(decoded.ok());
  ClientResponse expected;
  expected.state = 3;
  expected.result = DataSetMsg{{"a"}, {}, {}};
  expected.session_id = 7;
  expected.data = hex("ab cd");
  expected.stmt_id = 9;
  // An empty meta on the wire still sets the optional, unlike the absent meta of an empty buffer.
  expected.meta = "";
  expected.client_info = hex("ee");
  EXPECT_EQ(*decoded, expected);
}

TEST(DecodeClientResponseTest, ResultPrintsAsATable) {
  // header [a, b]; rows [I32 5, unset] and [Str "x\ny", Str "#skip"]; count [1, 2].
  const auto decoded = decode_client_response(
      hex("08 03 12 24 0a 01 61 0a 01 62 12 06 0a 02 28 05 0a 00 12 10 0a 05 12 03 78 0a 79 0a "
          "07 12 05 23 73 6b 69 70 1a 02 01 02"));
  ASSERT_TRUE(decoded.ok());
  // The second row's two strings show as one cell spanning both columns, its newline splitting it
  // over two lines.
  EXPECT_EQ(render_data_set(*decoded->result, true),
            table_lines({"+---+------+", "| a | b    |", "+===+======+", "| 5 | null |",
                         "+---+------+", "| x        |", "| y        |", "+---+------+"}));
}

TEST(DecodeClientResponseTest, KeepsTheLastScalarAndMergesRepeatedMessages) {
  // Trace: state 1 then 2; two result fields whose headers "a" and "b" merge; "1a 00" an empty
  // packed count; data "01" replaced by an empty data field.
  const auto decoded =
      decode_client_response(hex("08 01 08 02 12 03 0a 01 61 12 05 0a 01 62 1a 00 22 01 01 22 00"));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->state, 2);
  EXPECT_EQ(decoded->result->header, (std::vector<std::string>{"a", "b"}));
  // An empty packed run adds nothing to count.
  EXPECT_TRUE(decoded->result->count.empty());
  // A later bytes field replaces the earlier one instead of being appended to it.
  EXPECT_EQ(decoded->data, "");
}

TEST(DecodeClientResponseTest, TakesTheLow32BitsOfInt32) {
  struct Case {
    std::string_view body;
    std::int32_t state;
  };
  // The varint 5 + 2^32 gives 5; 0xFFFFFFFF gives -1, as does the ten-byte encoding of -1; and
  // 2^31 gives -2147483648.
  const std::vector<Case> cases = {
      {"08 85 80 80 80 10", 5},
      {"08 ff ff ff ff 0f", -1},
      {"08 ff ff ff ff ff ff ff ff ff 01", -1},
      {"08 80 80 80 80 08", -2147483648},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.body);
    const auto decoded = decode_client_response(hex(test.body));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->state, test.state);
  }
}

TEST(DecodeClientResponseTest, ReadsCountPackedAndUnpacked) {
  // A packed run [1, 2], the unpacked 3 ("18 03", field 3 as a varint), and an empty packed run
  // all append to one list.
  const auto decoded = decode_client_response(field(2, hex("1a 02 01 02 18 03 1a 00")));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->result->count, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST(DecodeClientResponseTest, SkipsUnknownFieldsOfEveryWireType) {
  // Unknown fields 8 to 11 as a varint, a fixed64, a length-delimited field and a fixed32; then
  // group 12, holding a varint and an empty nested group; then state 4. All are skipped, so only
  // the final state is read.
  const auto decoded = decode_client_response(
      hex("40 01 49 00 00 00 00 00 00 00 00 52 01 00 5d 00 00 00 00 63 08 01 0b 0c 64 08 04"));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->state, 4);
}

TEST(DecodeValueTest, LastVariantOnTheWireWins) {
  // "08 01" sets ValueBool; "a0 01 07" is field 20, ValueU32 7, which replaces it.
  const auto decoded = decode_client_response(single_cell(hex("08 01 a0 01 07")));
  ASSERT_TRUE(decoded.ok());
  const ValueMsg& value = cell_of(*decoded);
  ASSERT_EQ(value.object.index(), ObjectTag::ValueU32);
  EXPECT_EQ(std::get<ObjectTag::ValueU32>(value.object), 7u);
}

TEST(DecodeValueTest, SameScalarVariantIsReplaced) {
  // Two ValueStr payloads, "ab" and then "c": a scalar variant of the same tag is overwritten, not
  // merged.
  const auto decoded = decode_client_response(single_cell(hex("12 02 61 62 12 01 63")));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(std::get<ObjectTag::ValueStr>(cell_of(*decoded).object), "c");
}

TEST(DecodeValueTest, SameMessageVariantMerges) {
  // Two ValueArray payloads: [I32 1] and [I32 2].
  const auto decoded =
      decode_client_response(single_cell(hex("42 04 0a 02 28 01 42 04 0a 02 28 02")));
  ASSERT_TRUE(decoded.ok());
  const ArrayMsg& array = *std::get<ObjectTag::ValueArray>(cell_of(*decoded).object);
  ASSERT_EQ(array.value.size(), 2u);
  EXPECT_EQ(std::get<ObjectTag::ValueI32>(array.value[0].object), 1);
  EXPECT_EQ(std::get<ObjectTag::ValueI32>(array.value[1].object), 2);
}

TEST(DecodeValueTest, SameMessageVariantMergesItsSingularFields) {
  // ValueVid {id_int 1, label "a"} then ValueVid {id_int 2}.
  const auto decoded = decode_client_response(single_cell(hex("4a 05 08 01 12 01 61 4a 02 08 02")));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*std::get<ObjectTag::ValueVid>(cell_of(*decoded).object), (VidMsg{2, "a"}));
}

TEST(DecodeValueTest, ReadsScalarPayloads) {
  struct Case {
    std::string_view body;
    Object object;
  };
  // Field 20 (ValueU32) is given the 33-bit varint 0x1FFFFFFFF and keeps 0xFFFFFFFF. "08 02" reads
  // as true because any nonzero varint is true. The ValueStr bytes "ff fe" are kept though they
  // are not UTF-8.
  const std::vector<Case> cases = {
      {"", Object()},
      {"08 02", Object(std::in_place_index<ObjectTag::ValueBool>, true)},
      {"08 00", Object(std::in_place_index<ObjectTag::ValueBool>, false)},
      {"12 02 ff fe", Object(std::in_place_index<ObjectTag::ValueStr>, hex("ff fe"))},
      {"1d 00 00 c0 3f", Object(std::in_place_index<ObjectTag::ValueFloat>, 1.5f)},
      {"21 00 00 00 00 00 00 f8 bf", Object(std::in_place_index<ObjectTag::ValueDouble>, -1.5)},
      {"28 ff ff ff ff ff ff ff ff ff 01", Object(std::in_place_index<ObjectTag::ValueI32>, -1)},
      {"30 fe ff ff ff ff ff ff ff ff 01", Object(std::in_place_index<ObjectTag::ValueI64>, -2)},
      {"38 ff ff ff ff ff ff ff ff ff 01", Object(std::in_place_index<ObjectTag::ValueU64>, ~0ull)},
      {"a0 01 ff ff ff ff 1f", Object(std::in_place_index<ObjectTag::ValueU32>, 0xFFFFFFFFu)},
      {"b0 01 05", Object()},  // field 22 is unknown
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.body);
    const auto decoded = decode_client_response(single_cell(hex(test.body)));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(cell_of(*decoded).object, test.object);
  }
}

TEST(DecodeValueTest, SkipsFieldFourOfAnEid) {
  // EidMsg {src_vid {id_int 1}, 4: 9, ts 5}
  const auto decoded = decode_client_response(single_cell(hex("62 08 0a 02 08 01 20 09 28 05")));
  ASSERT_TRUE(decoded.ok());
  const EidMsg& eid = *std::get<ObjectTag::ValueEid>(cell_of(*decoded).object);
  EXPECT_EQ(eid.src_vid, (VidMsg{1, ""}));
  EXPECT_FALSE(eid.dst_vid.has_value());
  EXPECT_EQ(eid.ts, 5);
}

TEST(DecodeValueTest, ReadsCatalogRecords) {
  // EdgeSchemaMsg {edge_type_id 2, vertex_type_pair [{from_id 1, to_name "b"}],
  //   properties [{property_name "p", default_value {ValueI64 5}, v_index_type ""}],
  //   temporal_epoch 0}
  const auto decoded = decode_client_response(single_cell(
      hex("8a 01 16 10 02 42 05 08 01 2a 01 62 3a 09 12 01 70 3a 02 30 05 6a 00 70 00")));
  ASSERT_TRUE(decoded.ok());
  EdgeSchemaMsg expected;
  expected.edge_type_id = 2;
  expected.vertex_type_pair.push_back(VertexTypePairMsg{1, 0, "", std::nullopt, "b"});
  PropertyMsg property;
  property.property_name = "p";
  property.default_value = ValueMsg{Object(std::in_place_index<ObjectTag::ValueI64>, 5)};
  property.v_index_type = "";
  expected.properties.push_back(property);
  expected.temporal_epoch = 0;
  EXPECT_EQ(*std::get<ObjectTag::ValueEdgeSchema>(cell_of(*decoded).object), expected);
}

// A response whose innermost message lies `depth` levels below the response: a data set at
// level 1, then array and value messages alternating, `innermost` the innermost body.
std::string nested_response(int depth, std::string_view innermost) {
  std::string body(innermost);
  // Wrapped from the innermost level outward. The parent's level chooses the tag: level 0 is
  // ClientResponse.result (2), level 1 is DataSetMsg.row (2), even levels are ArrayMsg.value (1)
  // and odd levels are ValueMsg's ValueArray (8). So depth 3 is single_cell.
  for (int level = depth; level >= 1; --level) {
    const int parent = level - 1;
    const std::uint32_t tag = parent == 0 ? 2 : parent == 1 ? 2 : parent % 2 == 0 ? 1 : 8;
    body = field(tag, body);
  }
  return body;
}

std::string nested_path(int depth) {
  std::string path;
  // Names, innermost first, the field of each parent from level depth-1 down to 0, matching the
  // order of a failure's path.
  for (int level = depth - 1; level >= 0; --level) {
    if (level == 0) {
      path += "ClientResponse.result: ";
    } else if (level == 1) {
      path += "DataSetMsg.row: ";
    } else {
      path += level % 2 == 0 ? "ArrayMsg.value: " : "ValueMsg.object: ";
    }
  }
  return path;
}

TEST(DecodeNestingTest, MessagesNestOneHundredLevelsDeep) {
  // Depth 100 is even, so the innermost message is an empty ArrayMsg.
  const auto decoded = decode_client_response(nested_response(100, ""));
  ASSERT_TRUE(decoded.ok());
  const ValueMsg* value = &cell_of(*decoded);
  // The first cell is a ValueMsg at level 3; each ArrayMsg counts one level and each ValueMsg
  // under it one more.
  int level = 3;
  while (value->object.index() == ObjectTag::ValueArray) {
    const ArrayMsg& array = *std::get<ObjectTag::ValueArray>(value->object);
    ++level;
    if (array.value.empty()) break;
    value = &array.value[0];
    ++level;
  }
  EXPECT_EQ(level, 100);
}

TEST(DecodeNestingTest, TheHundredAndFirstLevelFails) {
  // One more level than the hundred allowed fails, with the whole path of a hundred parents.
  EXPECT_EQ(failure_text(nested_response(101, "")),
            "failed to decode Protobuf message: " + nested_path(101) + "recursion limit reached");
}

TEST(DecodeNestingTest, TheHundredthLevelMayHoldNoUnknownField) {
  // Depth 99 ends in a ValueMsg: "28 01" (ValueI32) is known and "b8 01 01" (field 23) is unknown,
  // and both decode.
  EXPECT_TRUE(decode_client_response(nested_response(99, hex("28 01"))).ok());
  EXPECT_TRUE(decode_client_response(nested_response(99, hex("b8 01 01"))).ok());
  // Depth 100 ends in an ArrayMsg, and its unknown field 2 as a varint already reaches the limit
  // when skipped there.
  EXPECT_EQ(failure_text(nested_response(100, hex("10 01"))),
            "failed to decode Protobuf message: " + nested_path(100) + "recursion limit reached");
}

TEST(DecodeLoginResponseTest, TellsAnAbsentIdFromAPresentZero) {
  // Only success (field 1) is sent, so session_id and graph_id stay unset rather than becoming 0.
  const auto absent = decode_login_response(hex("08 01"));
  ASSERT_TRUE(absent.ok());
  EXPECT_TRUE(absent->success);
  EXPECT_FALSE(absent->session_id.has_value());
  EXPECT_FALSE(absent->graph_id.has_value());

  // Fields 2, 3 and 4 are present with zero or empty values; success, which is absent, reads as
  // false.
  const auto present = decode_login_response(hex("10 00 18 00 22 00"));
  ASSERT_TRUE(present.ok());
  EXPECT_FALSE(present->success);
  EXPECT_EQ(present->session_id, 0u);
  EXPECT_EQ(present->graph_id, 0u);
}

TEST(DecodeLoginResponseTest, ChecksComputeNodesAndKeepsTheFieldsAround) {
  const auto decoded =
      decode_login_response(hex("08 01 2a 06 08 01 12 02 6e 31 10 07 2a 04 32 00 38 02 18 02"));
  ASSERT_TRUE(decoded.ok());
  EXPECT_TRUE(decoded->success);
  EXPECT_EQ(decoded->session_id, 7u);
  EXPECT_EQ(decoded->graph_id, 2u);
}

TEST(DecodeLoginResponseTest, ReportsItsOwnMessageNames) {
  // The path names ComputeNode and LoginResponse, not the messages of the query answer.
  const auto decoded = decode_login_response(hex("2a 03 1a 01 ff"));
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().text(),
            "failed to decode Protobuf message: ComputeNode.ip: LoginResponse.nodes: invalid "
            "string value: data is not UTF-8 encoded");
}

TEST(DecodeLogoutResponseTest, KeepsTheMessageOfAFailedLogoutOnly) {
  struct Case {
    std::string_view body;
    LogoutResponse decoded;
  };
  // status is field 1 and msg is field 2. msg is kept only when the last status on the wire is
  // nonzero, in whatever order the fields come. A final status of 0 drops even a msg that was
  // read.
  const Case cases[] = {
      {"08 ff ff ff ff 0f 12 02 6f 6b", {-1, "ok"}},
      {"12 01 61 08 02 12 02 6f 6b", {2, "ok"}},
      {"12 02 6f 6b 08 02 08 00", {0, ""}},
      {"12 02 6f 6b", {0, ""}},
      {"08 05", {5, ""}},
      {"", {0, ""}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.body);
    const auto decoded = decode_logout_response(hex(test.body));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, test.decoded);
  }
}

TEST(DecodeLogoutResponseTest, ChecksTheMessageWhateverTheStatus) {
  const std::string prefix = "failed to decode Protobuf message: LogoutResponse.msg: ";
  // A bad msg fails the decode even when the status is 0, is absent, or arrives after it.
  const FailureCase cases[] = {
      {"12 01 c0", "invalid string value: data is not UTF-8 encoded"},
      {"08 01 12 01 c0", "invalid string value: data is not UTF-8 encoded"},
      {"12 01 c0 08 00", "invalid string value: data is not UTF-8 encoded"},
      {"12 03 61", "buffer underflow"},
      {"10 01", "invalid wire type: Varint (expected LengthDelimited)"},
  };
  for (const FailureCase& failure : cases) {
    SCOPED_TRACE(failure.body);
    const auto decoded = decode_logout_response(hex(failure.body));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().text(), prefix + failure.text);
  }
}

TEST(DecodeLogoutResponseTest, HoldsNothingForTheMessageOfALogoutThatSucceeded) {
  // An 8 MiB msg beside status 0: the peak may not exceed one thousandth of its size.
  const std::string message = field(2, std::string(8 << 20, 'm'));
  const std::string answer = hex("08 00") + message;
  AllocationPeak peak;
  const auto decoded = decode_logout_response(answer);
  const std::size_t held = peak.bytes();
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->status, 0);
  EXPECT_LT(held, message.size() / 1000);
}

// The tree decode and the walk that builds nothing agree: the same failure, or none.
template <typename M>
void expect_walk_agrees(std::string_view body) {
  // decode_message<Checked<M>> selects the Checked merge_field overloads, so the same walk runs
  // without building M.
  const auto tree = decode_message<M>(body);
  const auto walk = decode_message<Checked<M>>(body);
  ASSERT_EQ(walk.ok(), tree.ok());
  if (!tree.ok()) {
    // Only a failure's text is compared, since the walk has no value to give.
    EXPECT_EQ(walk.error().text(), tree.error().text());
  }
}

void expect_response_walk_agrees(std::string_view body) {
  const auto tree = decode_client_response(body);
  const auto walk = check_client_response(body);
  ASSERT_EQ(walk.ok(), tree.ok());
  if (!tree.ok()) {
    EXPECT_EQ(walk.error().text(), tree.error().text());
  }
}

TEST(CheckClientResponseTest, FailsAsTheTreeDecodeOnEveryFailureCase) {
  for (const FailureCase& failure : client_response_failures()) {
    SCOPED_TRACE(failure.body);
    expect_response_walk_agrees(hex(failure.body));
  }
  // The walk must reach the nesting limit where the tree does, with an empty or an unknown
  // innermost field.
  for (const int depth : {99, 100, 101}) {
    SCOPED_TRACE(depth);
    expect_response_walk_agrees(nested_response(depth, ""));
    expect_response_walk_agrees(nested_response(depth, hex("10 01")));
  }
}

// Good answers that between them reach every message and every kind of field, each mutated.
TEST(CheckClientResponseTest, FailsAsTheTreeDecodeOnEveryMutation) {
  const std::string answers[] = {
      // header, rows of I32, unset and texts, count, and every other field of the answer.
      hex("08 03 12 24 0a 01 61 0a 01 62 12 06 0a 02 28 05 0a 00 12 10 0a 05 12 03 78 0a 79 0a "
          "07 12 05 23 73 6b 69 70 1a 02 01 02 18 07 22 02 ab cd 28 09 32 00 3a 01 ee"),
      // An edge schema: nested lists, a default value, optional texts.
      single_cell(
          hex("8a 01 16 10 02 42 05 08 01 2a 01 62 3a 09 12 01 70 3a 02 30 05 6a 00 70 00")),
      // An edge key of vertex keys, a skipped field 4 and a timestamp.
      single_cell(hex("62 08 0a 02 08 01 20 09 28 05")),
      // The scalar variants, a text of bytes, and a vertex of a label and a property list.
      single_cell(hex("08 02 12 02 ff fe 1d 00 00 c0 3f 21 00 00 00 00 00 00 f8 bf 28 7f 30 01 "
                      "38 02 a0 01 03 52 07 0a 03 12 01 76 12 00")),
      // An index property of a packed path, in an index schema.
      single_cell(hex("92 01 0d 2a 0b 08 01 12 01 70 1a 02 01 02 20 01")),
  };
  for (const std::string& answer : answers) {
    // Each base answer must decode, so every failure comes only from its mutations.
    ASSERT_EQ(failure_text(answer), "decoded");
    expect_response_walk_agrees(answer);
    for (const std::string& body : byte_mutations(answer)) {
      SCOPED_TRACE(::testing::PrintToString(body));
      expect_response_walk_agrees(body);
    }
  }
}

TEST(CheckComputeNodeTest, FailsAsTheTreeDecodeOnEveryMutation) {
  const std::string node = hex("08 01 12 02 6e 31 1a 01 69 22 01 61 2a 01 72 32 00 38 02");
  // A node that sets all seven fields.
  ASSERT_TRUE(decode_message<ComputeNode>(node).ok());
  for (const std::string& body : byte_mutations(node)) {
    SCOPED_TRACE(::testing::PrintToString(body));
    expect_walk_agrees<ComputeNode>(body);
  }
}

// The fields the login reads nothing of, checked as the full decode checks them.
TEST(DecodeLoginResponseTest, ReportsEachFailureOfTheFieldsItKeepsNot) {
  const std::string prefix = "failed to decode Protobuf message: ";
  // "28 01" is nodes sent as a varint, and "2a 00 08 02 10" is an empty node followed by a
  // session_id key with no value. The unkept fields fail with the same paths the full decode gives
  // them.
  const FailureCase cases[] = {
      {"2a 03 1a 01 ff",
       "ComputeNode.ip: LoginResponse.nodes: invalid string value: data is not UTF-8 encoded"},
      {"2a 02 08 80", "ComputeNode.id: LoginResponse.nodes: invalid varint"},
      {"2a 02 38 80", "ComputeNode.node_status: LoginResponse.nodes: invalid varint"},
      {"2a 02 12 05", "ComputeNode.name: LoginResponse.nodes: buffer underflow"},
      {"2a 01 30",
       "ComputeNode.label: LoginResponse.nodes: invalid wire type: Varint (expected "
       "LengthDelimited)"},
      {"2a 02 08 01 2a 05", "LoginResponse.nodes: buffer underflow"},
      {"2a 01 64", "LoginResponse.nodes: unexpected end group tag"},
      {"2a 02 22 03 61 62 63", "LoginResponse.nodes: delimited length exceeded"},
      {"28 01", "LoginResponse.nodes: invalid wire type: Varint (expected LengthDelimited)"},
      {"2a 00 08 02 10", "LoginResponse.session_id: invalid varint"},
      {"22 01 ff", "LoginResponse.graph_name: invalid string value: data is not UTF-8 encoded"},
      {"08 01 10 07 18 02 22 02 c3 28",
       "LoginResponse.graph_name: invalid string value: data is not UTF-8 encoded"},
      {"22 03 67", "LoginResponse.graph_name: buffer underflow"},
      {"20 01", "LoginResponse.graph_name: invalid wire type: Varint (expected LengthDelimited)"},
  };
  for (const FailureCase& failure : cases) {
    SCOPED_TRACE(failure.body);
    const auto decoded = decode_login_response(hex(failure.body));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().text(), prefix + failure.text);
  }
}

// `count` copies of the field `tag` holding `body`.
std::string repeated_field(std::uint32_t tag, std::string_view body, std::size_t count) {
  const std::string one = field(tag, body);
  std::string all;
  // Reserved once, so the large inputs grow without reallocating.
  all.reserve(one.size() * count);
  for (std::size_t i = 0; i < count; ++i) all += one;
  return all;
}

// What a walk may hold, however large its input: its own few frames, nothing per element.
constexpr std::size_t kWalkBytes = 1024;

TEST(CheckClientResponseTest, HoldsNothingThatGrowsWithTheAnswer) {
  // 8 MB: a million rows of one text value each, then a broken tail.
  const std::string rows = repeated_field(2, field(1, hex("12 02 61 62")), 1 << 20);
  const std::string answer = field(2, rows);
  // "0f" adds a key of wire type 7 after the result, so the walk must cross every row before it
  // fails.
  const std::string broken = answer + hex("0f");
  AllocationPeak peak;
  EXPECT_TRUE(check_client_response(answer).ok());
  EXPECT_FALSE(check_client_response(broken).ok());
  // One peak covers both walks.
  EXPECT_LT(peak.bytes(), kWalkBytes);
}

TEST(KeptDataSetFailureTest, HoldsNothingThatGrowsWithTheDataSet) {
  const std::string rows = repeated_field(2, field(1, hex("12 02 61 62")), 1 << 20);
  // The last row's body "00" is tag 0, the only fault, at the very end. decode_client_answer still
  // succeeds because it only frames the data set.
  const auto answer = decode_client_answer(field(2, rows + hex("12 01 00")));
  ASSERT_TRUE(answer.ok());
  AllocationPeak peak;
  const std::optional<DecodeFailure> failure = kept_data_set_failure(*answer);
  const std::size_t held = peak.bytes();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->text(),
            "failed to decode Protobuf message: DataSetMsg.row: ClientResponse.result: invalid "
            "tag value: 0");
  EXPECT_LT(held, kWalkBytes);
}

TEST(DecodeLoginResponseTest, HoldsNothingForTheFieldsItKeepsNot) {
  struct Case {
    const char* name;
    // About 8 MB: 400,000 nodes of 21 bytes, or one 8 MiB graph name.
    std::string unkept;  // 8 MB
  };
  const Case cases[] = {
      {"nodes",
       repeated_field(5, hex("08 01 12 02 6e 31 1a 01 69 22 01 61 2a 01 72 32 00 38 02"), 400'000)},
      {"a graph name", field(4, std::string(8 << 20, 'g'))},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // success, session_id 7 and graph_id 2, then the fields the decode must drop.
    const std::string answer = hex("08 01 10 07 18 02") + test.unkept;
    AllocationPeak peak;
    const auto decoded = decode_login_response(answer);
    const std::size_t held = peak.bytes();
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->session_id, 7u);
    EXPECT_LT(held, test.unkept.size() / 1000);
  }
}

TEST(DecodeClientAnswerTest, TakesTheAnswersBytesWithoutACopy) {
  struct Case {
    const char* name;
    std::string answer;
  };
  const std::string big(8 << 20, 'x');
  // 8 MiB as the data set, as data, and as data dropped beside a small data set.
  const Case cases[] = {
      {"a data set", hex("08 03") + field(2, field(1, big)) + hex("28 09")},
      {"MessagePack data", hex("08 03") + field(4, big) + hex("28 09")},
      {"data beside a data set",
       hex("08 03") + field(4, big) + field(2, field(1, hex("61"))) + hex("28 09")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::string answer = test.answer;
    AllocationPeak peak;
    // The moved buffer becomes the answer's storage, so allocations during the decode stay under
    // 4096 bytes.
    const auto decoded = decode_client_answer(std::move(answer));
    const std::size_t held = peak.bytes();
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->stmt_id, 9u);
    EXPECT_LT(held, std::size_t{4096});
  }
}

}  // namespace
}  // namespace velmoran
