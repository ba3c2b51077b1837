// MessagePack result batches printed through the client as a user sees them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "support/bytes_test_util.h"
#include "support/person_data_set_test_util.h"

namespace velmoran::e2e {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using ::velmoran::testing::hex_bytes;
using ::velmoran::testing::kPersonTable;
using ::velmoran::testing::person_data_set;
using ::velmoran::testing::person_schema_row_only;

// A last answer (state 3) whose data is the MessagePack data set `data`.
fake::Answer msgpack_answer(const std::string& data) {
  // The bytes in front of the length are fixed, and the data set's length follows them as a
  // base-128 varint.
  std::string answer = hex_bytes("08 03 22");
  // The length is emitted least-significant 7 bits first, with the high bit set on every byte but
  // the last. For example, 300 gives 0xAC (0x80 | 44) and then 0x02. A length of 0 gives the
  // single byte 0x00. The loop has no condition and ends only at the break.
  for (std::size_t length = data.size();; length >>= 7) {
    if (length < 0x80) {
      answer.push_back(static_cast<char>(length));
      break;
    }
    answer.push_back(static_cast<char>(0x80 | (length & 0x7f)));
  }
  return fake::reply(answer + data);
}

// Each test serves exactly one login, one Query answer and one logout, and runs the same
// statement. Tests differ only in the Query answer's MessagePack data.
class MsgpackResults : public ClientFixture {
 protected:
  ClientResult run_statement(fake::Answer answer) {
    fake::Scenario scenario;
    scenario.add(fake::kLoginMethod, fake::login_reply());
    scenario.add(fake::kQueryMethod, std::move(answer));
    scenario.add(fake::kLogoutMethod, fake::logout_reply());
    start(std::move(scenario));
    // If start() failed fatally, the client is not launched against a missing server. The empty
    // result (exit_code -1) lets the caller's ASSERT report the failure.
    if (HasFatalFailure()) return {};
    return run_connected({"-q", "match (v) return v"});
  }
};

TEST_F(MsgpackResults, SchemaRowLabelsTheVertex) {
  const ClientResult result = run_statement(msgpack_answer(person_data_set()));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  const std::string table(kPersonTable);
  // rfind(prefix, 0) == 0 checks that the output starts with the login lines followed directly by
  // the exact table, with nothing in between.
  ASSERT_EQ(result.out.rfind(login_lines() + table, 0), 0u) << result.out;
  // The regex is anchored at both ends, so after the table there must be only the total line with
  // its timing and a blank line.
  EXPECT_THAT(result.out.substr(login_lines().size() + table.size()),
              ContainsRegex("^total rows 1 spends: [0-9]+ms\n\n$"));
  EXPECT_EQ(result.err, "");
}

// A data set whose single column is "error" is still printed as an ordinary one-row table. The row
// counts toward the total.
TEST_F(MsgpackResults, SingleErrorRowIsKept) {
  // column "error", one row holding the text "boom"
  const ClientResult result = run_statement(
      msgpack_answer(hex_bytes(R"(92 91 a5 "error" 91 92 91 81 a6 "String" a4 "boom" 00)")));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(result.out, HasSubstr("| error |\n+=======+\n| boom  |\n"));
  EXPECT_THAT(result.out, ContainsRegex("total rows 1 spends: [0-9]+ms\n\n$"));
}

// The header is printed, but the schema row is not shown as a row ("_oid" never appears) and is
// not counted, so the total is 0.
TEST_F(MsgpackResults, OneRowFirstBatchIsOnlyTheSchemaRow) {
  const ClientResult result = run_statement(msgpack_answer(person_schema_row_only()));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  EXPECT_THAT(result.out, HasSubstr("| v |\n+===+\n"));
  EXPECT_THAT(result.out, Not(HasSubstr("_oid")));
  EXPECT_THAT(result.out, ContainsRegex("total rows 0 spends: [0-9]+ms\n\n$"));
}

// The data set is cut short after its column names. Decoding fails, stdout holds nothing past the
// login lines, and the client exits 1. The recorded calls show that no Logout was sent after the
// failed Query.
TEST_F(MsgpackResults, UndecodableBatchEndsTheRunWithoutLogout) {
  const ClientResult result = run_statement(msgpack_answer(hex_bytes(R"(92 91 a1 "v")")));
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_EQ(result.out, login_lines());
  EXPECT_THAT(result.err,
              HasSubstr("Failed to deserialize DataSet, because unexpected end of input"));
  EXPECT_EQ(methods(), (std::vector<std::string>{fake::kLoginMethod, fake::kQueryMethod}));
}

// A first batch whose one row holds 300 keys of vertex type 1, which its schema row names by a
// label of 1 MiB: the row would print 300 MiB.
std::string keys_of_one_long_label() {
  // In MessagePack, dc 01 2c is an array-16 header with count 0x012c = 300, which the loop below
  // must fill with exactly 300 keys.
  std::string keys = hex_bytes(R"(92 91 a1 "v" 92 92 91 81 a6 "Vector" dc 01 2c)");
  for (int i = 0; i < 300; ++i)
    keys += hex_bytes(R"(81 a9 "VertexKey" cf 00 80 00 00 00 00 00 00)");
  // db 00 10 00 00 is a str32 header of length 0x00100000, which is the 1 << 20 'L' bytes appended
  // after it.
  const std::string label = hex_bytes("db 00 10 00 00") + std::string(std::size_t{1} << 20, 'L');
  return keys + hex_bytes("00") + hex_bytes(R"(92 96 81 a6 "Vector" 91 81 a6 "UInt32" 01
                                                81 a6 "Vector" 91 81 a6 "String")") +
         label + hex_bytes(R"(81 a6 "Vector" 91 81 a6 "Vector" 91 81 a6 "UInt32" 00
                              81 a6 "Vector" 91 81 a6 "Vector" 90
                              81 a6 "Vector" 91 81 a7 "Boolean" c3
                              81 a6 "Vector" 91 81 a6 "UInt64" 00 00)");
}

// 300 keys, each printed with the 1 MiB label, make about 300 MiB. That is past the 268435456-byte
// (256 MiB) cap named in the error. The statement fails before any of the row is printed, so
// stdout holds only the login lines.
TEST_F(MsgpackResults, ARowPastWhatARowMayHoldFailsTheStatement) {
  const ClientResult result = run_statement(msgpack_answer(keys_of_one_long_label()));
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_EQ(result.out, login_lines());
  EXPECT_THAT(result.err, HasSubstr("row 1 of the batch prints more than 268435456 bytes, the "
                                    "most a row may hold"));
}

// Columns "g" and "e": one row holding a graph (array form) and an edge type (map by names)
// with a property, a vertex type pair and an index, then an empty schema row.
constexpr const char* kCatalogDataSet = R"(
  92 92 a1 "g" a1 "e"
  92
  92 92
     81 ab "GraphSchema"
        9a 01 a1 "g" a4 "utf8" a0 a2 "hi" cd 03 e8 03 01 a6 "ONLINE" ff
     81 aa "EdgeSchema"
        8c ae "composited_gid" 01  ac "edge_type_id" 02  ae "edge_type_name" a5 "knows"
           ae "schema_version" 00  ac "data_version" 00  a6 "status" a7 "CREATED"
           aa "properties" 91 9e 01 a5 "since" a5 "INT64" 08 c3 c2 c0 00 01 a0 c2 c2 c0 c2
           b0 "vertex_type_pair" 91 95 0a 0b a0 a6 "person" c0
           b0 "partition_schema" c0  a8 "temporal" c2  a7 "comment" a0
           a7 "indexes" 91 9c 05 a3 "idx" a5 "BTREE" 01 91 94 01 a5 "since" c0 c3
                          a0 02 c2 00 c2 c0 c3
     00
  92 96 81 a6 "Vector" 90  81 a6 "Vector" 90  81 a6 "Vector" 90
        81 a6 "Vector" 90  81 a6 "Vector" 90  81 a6 "Vector" 90  00
)";

// Catalog cells are printed as multi-line debug text with four-space indents and trailing commas.
// Each table column widens to its longest line, and shorter cells are padded with blank lines to
// the tallest cell in the row.
TEST_F(MsgpackResults, CatalogCellsShowTheirPrettyDebugForm) {
  const ClientResult result = run_statement(msgpack_answer(hex_bytes(kCatalogDataSet)));
  ASSERT_EQ(result.exit_code, 0) << describe(result);
  const std::string table =
      R"(+---------------------------+---------------------------------------------+
| g                         | e                                           |
+===========================+=============================================+
| GraphMsg {                | EdgeSchemaMsg {                             |
|     graph_id: 1,          |     composited_gid: 1,                      |
|     graph_name: "g",      |     edge_type_id: 2,                        |
|     charset_name: "utf8", |     edge_type_name: "knows",                |
|     collate_name: "",     |     schema_version: 0,                      |
|     comment: "hi",        |     data_version: 0,                        |
|     create_time: 1000,    |     status: "CREATED",                      |
|     partition_number: 3,  |     properties: [                           |
|     replica_number: 1,    |         PropertyMsg {                       |
|     status: "ONLINE",     |             property_id: 1,                 |
|     version: -1,          |             property_name: "since",         |
| }                         |             property_type: "INT64",         |
|                           |             type_length: 8,                 |
|                           |             nullable: true,                 |
|                           |             primary_key: false,             |
|                           |             default_value: None,            |
|                           |             index_num: 0,                   |
|                           |             order: 1,                       |
|                           |             comment: "",                    |
|                           |             is_unique: false,               |
|                           |             is_full_text: false,            |
|                           |             v_index_type: None,             |
|                           |             is_oid: false,                  |
|                           |         },                                  |
|                           |     ],                                      |
|                           |     vertex_type_pair: [                     |
|                           |         VertexTypePairMsg {                 |
|                           |             from_id: 10,                    |
|                           |             to_id: 11,                      |
|                           |             status: "",                     |
|                           |             from_name: Some(                |
|                           |                 "person",                   |
|                           |             ),                              |
|                           |             to_name: None,                  |
|                           |         },                                  |
|                           |     ],                                      |
|                           |     partition_schema: None,                 |
|                           |     temporal: false,                        |
|                           |     comment: "",                            |
|                           |     indexes: [                              |
|                           |         IndexSchemaMsg {                    |
|                           |             index_id: 5,                    |
|                           |             index_name: "idx",              |
|                           |             index_type: "BTREE",            |
|                           |             composited_gid: 1,              |
|                           |             properties: [                   |
|                           |                 IndexPropertyMsg {          |
|                           |                     property_id: 1,         |
|                           |                     property_name: "since", |
|                           |                     property_path: None,    |
|                           |                     unique: true,           |
|                           |                 },                          |
|                           |             ],                              |
|                           |             status: "",                     |
|                           |             type_id: 2,                     |
|                           |             unique: false,                  |
|                           |             version: 0,                     |
|                           |             is_fulltext: false,             |
|                           |             v_index_type: None,             |
|                           |             is_primary_key: true,           |
|                           |         },                                  |
|                           |     ],                                      |
|                           |     temporal_unit: None,                    |
|                           |     temporal_epoch: None,                   |
|                           | }                                           |
+---------------------------+---------------------------------------------+
)";
  // The login lines and the whole table are compared byte for byte at the start of the output.
  ASSERT_EQ(result.out.rfind(login_lines() + table, 0), 0u) << result.out;
  EXPECT_THAT(result.out.substr(login_lines().size() + table.size()),
              ContainsRegex("^total rows 1 spends: [0-9]+ms\n\n$"));
  EXPECT_EQ(result.err, "");
}

// The GraphSchema cell is an empty map, so its required graph_id is missing. One bad cell fails
// the whole data set: nothing is printed past the login lines, and the client exits 1.
TEST_F(MsgpackResults, UndecodableCatalogCellFailsTheDataSet) {
  const ClientResult result = run_statement(
      msgpack_answer(hex_bytes(R"(92 91 a1 "g" 91 92 91 81 ab "GraphSchema" 80 00)")));
  EXPECT_EQ(result.exit_code, 1) << describe(result);
  EXPECT_EQ(result.out, login_lines());
  EXPECT_THAT(result.err,
              HasSubstr("Failed to deserialize DataSet, because missing field `graph_id`"));
}

}  // namespace
}  // namespace velmoran::e2e
