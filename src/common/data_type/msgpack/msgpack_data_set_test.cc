/*
 * Tests the MessagePack data set decoder, the client schema readers and the table rendering
 * against each other. decode_data_set is the full decode; its failures are compared by message
 * text, and a decoded data set is rendered with data_set_to_table. fill_table_from_data_set_bytes,
 * the direct read, is checked against the full decode over every prefix and many single-byte
 * changes of known-good inputs: whatever it accepts must decode and render identically. Client
 * schema tests cover the several encodings of one schema and how decode_client_info turns every
 * failure into an empty list.
 */
#include "common/data_type/msgpack/msgpack_data_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/data_type/msgpack/msgpack_data_set_table.h"
#include "common/data_type/msgpack/msgpack_schema_row.h"
#include "support/bytes_test_util.h"
#include "support/person_data_set_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::hex_bytes;
using ::velmoran::testing::kPersonTable;
using ::velmoran::testing::person_data_set;

// The person data set carries its schema list as its last row. That row is moved out and popped
// before rendering, so the table shows only the data row. The labels built from the schemas feed
// the rendering, which must equal kPersonTable.
TEST(MsgpackDataSet, SchemaRowLabelsTheVertexOfTheTable) {
  const std::string bytes = person_data_set();
  ASSERT_EQ(bytes.size(), 170u);
  Result<DataSet> data_set = decode_data_set(bytes);
  ASSERT_TRUE(data_set.ok()) << error_code_to_string(data_set.error());
  ASSERT_EQ(data_set->rows.size(), 2u);

  // The row is moved out before pop_back, so the schema row is taken whole and the vector no
  // longer holds a moved-from row.
  Row schema_row = std::move(data_set->rows.back());
  data_set->rows.pop_back();
  Result<std::vector<ClientSchemaInfo>> schemas =
      client_schemas_from_data_set(std::move(schema_row));
  ASSERT_TRUE(schemas.ok()) << error_code_to_string(schemas.error());
  const ClientSchemaInfo person{300, SchemaKind::Vertex, "person", {0}, {"name"}, 0};
  EXPECT_EQ(*schemas, std::vector<ClientSchemaInfo>{person});

  SchemaLabels labels;
  labels.insert_schemas(*schemas);
  EXPECT_EQ(data_set_to_table(*data_set, true, labels).render(), kPersonTable);
}

// With no rows, the header table is only the title row and its rules. Without a header, only the
// data rows show; an Int32 of 5 renders as "5".
TEST(MsgpackDataSet, HeaderOnlyTableAndNoHeader) {
  DataSet data_set;
  data_set.column_names = {"a", "b"};
  const SchemaLabels labels;
  EXPECT_EQ(data_set_to_table(data_set, true, labels).render(),
            "+---+---+\n| a | b |\n+===+===+\n+---+---+\n");
  data_set.rows.push_back(Row{});
  data_set.rows.back().data.push_back(Value::make<ValueKind::Int32>(5));
  EXPECT_EQ(data_set_to_table(data_set, false, labels).render(), "+---+\n| 5 |\n+---+\n");
}

// Gives "ok" on success. On failure it also checks that the error kind is DastrinError, so a case
// can fail on the wrong kind as well as on the wrong text.
std::string data_set_failure(std::string_view hex) {
  const Result<DataSet> data_set = decode_data_set(hex_bytes(hex));
  if (data_set.ok()) return "ok";
  EXPECT_EQ(data_set.error().kind(), ErrorKind::DastrinError);
  return data_set.error().message();
}

// Every message shares the prefix "Failed to deserialize DataSet, because ", followed by the
// case's reason. Only the reason is listed per case.
TEST(MsgpackDataSet, UndecodableDataSetsNameTheirFailure) {
  const struct {
    const char* hex;
    const char* because;
  } cases[] = {
      {"", "unexpected end of input"},
      {"92 90 dd ff ff ff ff 92 90 00", "unexpected end of input"},
      {"93 90 90 00", "invalid length 2"},
      {"91 90", "invalid length 1, expected struct DataSet with 2 elements"},
      {"80", "missing field `column_names`"},
      {"81 a1 78 00", "missing field `column_names`"},
      {"81 00 90", "missing field `rows`"},
      {"81 d0 00 90", "invalid type: integer `0`, expected field identifier"},
      {"c4 00", "invalid length 0, expected struct DataSet with 2 elements"},
      {"c4 01 05", "invalid type: integer `5`, expected a sequence"},
      {"92 91 c1 90", "unexpected marker 0xc1"},
      {"92 91 a2 c3 28 90", "invalid UTF-8"},
      {"92 90 91 92 91 81 03 a1 35 00", "unexpected marker 0xa1"},
      {"92 90 91 92 90 ce 80 00 00 00", "invalid value: integer `2147483648`, expected i32"},
      {"92 90 c4 01 00", "invalid type: integer `0`, expected struct Row"},
      {"92 90 91 82 a5 63 6f 75 6e 74 00 01 00", "duplicate field `count`"},
  };
  // The hex is streamed into the failure output so a broken case can be identified.
  for (const auto& c : cases) {
    EXPECT_EQ(data_set_failure(c.hex),
              std::string("Failed to deserialize DataSet, because ") + c.because)
        << c.hex;
  }
  // A positive case that must decode. Without it, a decoder that rejected everything would pass
  // the table above.
  EXPECT_EQ(data_set_failure(
                "92 90 91 83 a5 65 78 74 72 61 81 00 80 00 90 01 d3 ff ff ff ff ff ff ff fb ff"),
            "ok");
}

// {schema_id: 7, schema_kind: Edge, schema_name: "e", pk_index_fields: [], properties: [], epoch:
// 9}
constexpr const char* kEdgeSchemaArray = "96 07 01 a1 65 90 90 09";

// The array form in kEdgeSchemaArray and two other encodings must all read as the same
// ClientSchemaInfo.
TEST(MsgpackClientInfo, SchemaFormsAgree) {
  const ClientSchemaInfo edge{7, SchemaKind::Edge, "e", {}, {}, 9};
  for (const char* hex : {
           kEdgeSchemaArray,
           "86 05 09 04 90 03 90 02 a1 65 01 81 a4 45 64 67 65 c0 00 07",
           "86 a9 73 63 68 65 6d 61 5f 69 64 07 ab 73 63 68 65 6d 61 5f 6b 69 6e 64 a4 45 64 67 65 "
           "ab 73 63 68 65 6d 61 5f 6e 61 6d 65 c4 01 65 af 70 6b 5f 69 6e 64 65 78 5f 66 69 65 6c "
           "64 73 c4 00 aa 70 72 6f 70 65 72 74 69 65 73 c4 00 a5 65 70 6f 63 68 d0 09",
       }) {
    const std::string bytes = hex_bytes(hex);
    MsgpackInput input(bytes);
    const MpResult<ClientSchemaInfo> schema = deserialize_client_schema_info_mp(input);
    ASSERT_TRUE(schema.ok()) << hex << ": " << message_pack_error_text(schema.error());
    EXPECT_EQ(*schema, edge) << hex;
  }
  const struct {
    const char* hex;
    const char* text;
  } failures[] = {
      {"97 07 01 a1 65 90 90 09 00", "invalid length 6"},
      {"96 ce 00 01 00 00 01 a1 65 90 90 09", "invalid value: integer `65536`, expected u16"},
      {"96 cb 3f f0 00 00 00 00 00 00 01 a1 65 90 90 09",
       "invalid type: floating point `1.0`, expected u16"},
      {"96 07 81 a4 45 64 67 65 00 a1 65 90 90 09", "unexpected marker 0x00"},
      {"96 07 82 00 c0 01 c0 a1 65 90 90 09", "invalid length 2"},
      {"96 07 a6 76 65 72 74 65 78 a1 65 90 90 09",
       "unknown variant `vertex`, expected `Vertex` or `Edge`"},
      {"96 07 02 a1 65 90 90 09", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {"96 07 d0 00 a1 65 90 90 09", "invalid type: integer `0`, expected variant identifier"},
      {"96 07 01 a1 65 90 c4 01 41 09", "invalid type: integer `65`, expected a string"},
      {"c4 01 07", "invalid length 1, expected struct ClientSchemaInfo with 6 elements"},
      {"c4 02 07 01", "invalid type: integer `1`, expected enum SchemaKind"},
  };
  // Each input must fail, and with exactly its listed text from message_pack_error_text.
  for (const auto& f : failures) {
    const std::string bytes = hex_bytes(f.hex);
    MsgpackInput input(bytes);
    const MpResult<ClientSchemaInfo> schema = deserialize_client_schema_info_mp(input);
    ASSERT_FALSE(schema.ok()) << f.hex;
    EXPECT_EQ(message_pack_error_text(schema.error()), f.text) << f.hex;
  }
}

// decode_client_info never reports an error: empty, malformed or mistyped input all give an empty
// schema list. One bad schema empties the whole list rather than dropping just that schema.
TEST(MsgpackClientInfo, EveryFailureGivesAnEmptySchemaList) {
  EXPECT_TRUE(decode_client_info("").schemas.empty());
  EXPECT_TRUE(decode_client_info(hex_bytes("80")).schemas.empty());
  EXPECT_TRUE(decode_client_info(hex_bytes("90")).schemas.empty());
  EXPECT_TRUE(decode_client_info(hex_bytes("91 90")).schemas.empty());
  // the second schema's kind "Node" loses the whole list
  EXPECT_TRUE(decode_client_info(hex_bytes(std::string("91 92 ") + kEdgeSchemaArray +
                                           " 96 07 a4 4e 6f 64 65 a1 65 90 90 09"))
                  .schemas.empty());
  // Bytes appended after a valid schema list do not stop it from being read.
  const ClientInfo info =
      decode_client_info(hex_bytes(std::string("91 91 ") + kEdgeSchemaArray + " ff ff"));
  ASSERT_EQ(info.schemas.size(), 1u);
  EXPECT_EQ(info.schemas[0].schema_name, "e");
  EXPECT_EQ(decode_client_info(hex_bytes("81 a7 73 63 68 65 6d 61 73 90")), ClientInfo{});
}

// What the full decode shows of a data set, or "fails".
std::string full_table(std::string_view bytes, const SchemaLabels& labels) {
  // "fails" never equals a rendered table, so a direct read that showed something the full decode
  // rejects is reported as a mismatch.
  const Result<DataSet> data_set = decode_data_set(bytes);
  if (!data_set.ok()) return "fails";
  return data_set_to_table(*data_set, true, labels).render();
}

// The direct read of later batches either declines or shows exactly what the full decode
// shows, for every cut and every changed byte of a data set of the usual shape.
void expect_direct_read_agrees(const std::string& good) {
  // Empty labels, so no schema names enter the rendering.
  const SchemaLabels labels;
  TextTable table;
  // The unaltered bytes must be accepted and must render exactly as the full decode does.
  ASSERT_TRUE(fill_table_from_data_set_bytes(good, labels, table));
  EXPECT_EQ(table.render(), full_table(good, labels));

  // Variants are every proper prefix (keep from 0 to size-1) plus four changes of each byte. A
  // 100-byte input gives 100 prefixes and 400 changed copies, 500 variants in all.
  std::vector<std::string> variants;
  for (std::size_t keep = 0; keep < good.size(); ++keep)
    variants.push_back(testing::truncated(good, keep));
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const std::uint8_t mask :
         {std::uint8_t{0x01}, std::uint8_t{0x10}, std::uint8_t{0x80}, std::uint8_t{0xff}}) {
      variants.push_back(testing::flip_byte(good, at, mask));
    }
  }
  std::size_t accepted = 0;
  for (const std::string& bytes : variants) {
    // The same table is reused for every variant. A leftover row from an earlier fill would make
    // the render comparison fail, so this also checks that each fill empties the table first.
    const std::optional<std::uint64_t> rows = fill_table_from_data_set_bytes(bytes, labels, table);
    // A decline is not compared with anything; the full decode then shows the result or the
    // failure itself.
    if (!rows) continue;
    ++accepted;
    // An accepted variant must also decode fully, with the same row count and the same rendered
    // text.
    const Result<DataSet> data_set = decode_data_set(bytes);
    ASSERT_TRUE(data_set.ok()) << ::testing::PrintToString(bytes);
    EXPECT_EQ(*rows, data_set->rows.size());
    EXPECT_EQ(table.render(), full_table(bytes, labels)) << ::testing::PrintToString(bytes);
  }
  // A direct read that declined every variant would have agreed with anything.
  EXPECT_GT(accepted, 0u);
}

// Two rows under columns "id" and "ts". The byte after the data set must be ignored by both reads.
// The expected render fixes how the Timestamp and the Vector with a null element are shown.
TEST(MsgpackDataSet, DirectReadShowsWhatTheFullDecodeShows) {
  const std::string good = testing::hex_bytes(R"(
      92 92 a2 "id" a2 "ts"                       # {column_names, rows}
      92
        92 92 81 a5 "Int64" 07  81 a9 "Timestamp" d3 00 05 9b 08 c2 09 82 40  00
        92 92 81 a6 "String" a2 "ab"  81 a6 "Vector" 92 81 a5 "Int32" 01 00  00
      c3                                          # ignored after the data set
  )");
  const SchemaLabels labels;
  TextTable table;
  ASSERT_EQ(fill_table_from_data_set_bytes(good, labels, table), 2u);
  EXPECT_EQ(table.render(),
            "+----+-------------------------+\n"
            "| id | ts                      |\n"
            "+====+=========================+\n"
            "| 7  | 2020-01-01 00:00:01.000 |\n"
            "+----+-------------------------+\n"
            "| ab | [1, null]               |\n"
            "+----+-------------------------+\n");
  // The same input then goes through the prefix and byte-change sweep.
  expect_direct_read_agrees(good);
}

// Every scalar kind the direct read shows itself, in each form of identifier, beside values
// it leaves to the full decode.
TEST(MsgpackDataSet, DirectReadOfEveryScalarKindShowsWhatTheFullDecodeShows) {
  // Five rows of four cells each, mixing identifier forms and kinds, so that both what the direct
  // read shows and what it leaves to the full decode are swept.
  expect_direct_read_agrees(testing::hex_bytes(R"(
      92 94 a1 "a" a1 "b" a1 "c" a1 "d"
      95
        92 94 81 a5 "Int64" 07  81 a9 "Timestamp" d3 00 05 9b 08 c2 09 82 40
              81 a6 "Double" cb 3f f8 00 00 00 00 00 00  81 a7 "Boolean" c3  00
        92 94 81 a6 "String" a3 "n" c3 a9  81 a6 "Vector" 92 81 a5 "Int32" 01 00
              81 a5 "Float" ca 3f c0 00 00  81 a4 "Byte" cc ff  00
        92 94 81 04 d0 fb  81 c4 06 "UInt64" cf 00 00 00 00 00 00 00 09
              81 06 ce 00 01 00 00  81 c4 04 "Text" c4 02 "xy"  00
        92 94 81 a4 "Date" d3 00 05 9b 08 c2 09 82 40  81 a4 "Time" d2 00 0f 42 40
              81 a8 "DateTime" d3 00 05 9b 08 c2 09 82 40  81 a4 "None" c0  00
        92 94 a4 "None"  00  81 a6 "Binary" 91 01  81 d9 06 "UInt32" 05  00
  )"));
}

}  // namespace
}  // namespace velmoran
