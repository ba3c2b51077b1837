/*
 * Tests the scenario-file parser, the batch generator and the hex helpers by feeding scenario text
 * to parse_scenario and checking either the answers it stores per rpc method or the exact error
 * text it reports. Scenario text names an rpc at the start of a line and fills that rpc's answers
 * from the indented directives below it. The batches and arrow-batches lines add query answers.
 * Expected wire bytes are written as annotated hex, so any change to an encoder shows up byte by
 * byte. Tests whose directives name files write those files into a temporary directory first,
 * because parsing fails when a named file can't be read.
 */
#include "fake_server/scenario_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_server/batch_generator.h"
#include "support/bytes_test_util.h"
#include "support/temp_dir_test_util.h"

namespace velmoran::fake {
namespace {

// One scenario covers many cases: comments, hex with and without spaces, a status message that
// itself holds a colon, repeat, an rpc with no directives, and a text-format message.
TEST(ScenarioFileTest, ReadsAnswersPerRpcInOrder) {
  ScenarioParse parse = parse_scenario(R"(# a login, then two query answers
login
  message 08 01 10 05 18 02
query
  message 0803
  message 08 01
  trailer x-extra yes
  status 5 not found: here
  delay-ms 20
  compression gzip
query
  trailers-only
  status 2 SCHEMA_NOT_FOUND: graph g1
  repeat 2
/other.Service/Call
logout
  text status: -1 msg: "#skip"
)");
  ASSERT_EQ(parse.error, "");
  const auto& answers = parse.scenario.answers;
  ASSERT_EQ(answers.at(kLoginMethod).size(), 1u);
  // hex_from_bytes gives lowercase bytes separated by single spaces, so the expected string must
  // use that form.
  EXPECT_EQ(hex_from_bytes(answers.at(kLoginMethod)[0].messages.at(0)), "08 01 10 05 18 02");

  const std::vector<Answer>& queries = answers.at(kQueryMethod);
  // Three answers, because repeat 2 makes the second answer appear twice in total rather than
  // adding two more copies: 1 + 2 = 3.
  ASSERT_EQ(queries.size(), 3u);
  // "0803" parses the same as "08 03", so pairs of hex digits may run together.
  EXPECT_EQ(queries[0].messages,
            (std::vector<std::string>{bytes_from_hex("08 03"), bytes_from_hex("08 01")}));
  EXPECT_EQ(queries[0].status_code, 5);
  EXPECT_EQ(queries[0].status_message, "not found: here");
  EXPECT_EQ(queries[0].trailers,
            (std::vector<std::pair<std::string, std::string>>{{"x-extra", "yes"}}));
  EXPECT_EQ(queries[0].delay, std::chrono::milliseconds(20));
  EXPECT_EQ(queries[0].compression, "gzip");
  // Both copies made by repeat carry the same fields, including trailers_only and no messages.
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_TRUE(queries[i].trailers_only);
    EXPECT_TRUE(queries[i].messages.empty());
    EXPECT_EQ(queries[i].status_code, 2);
    EXPECT_EQ(queries[i].status_message, "SCHEMA_NOT_FOUND: graph g1");
  }
  // An rpc name with no directives still gets exactly one answer. A full service path is accepted
  // as a name beside the named constants.
  ASSERT_EQ(answers.at("/other.Service/Call").size(), 1u);
  // The text message encodes status -1 as a ten-byte varint after tag 08, then msg under tag 12.
  // The '#' inside the quoted string is kept as byte 23 and is not treated as a comment.
  EXPECT_EQ(hex_from_bytes(answers.at(kLogoutMethod).at(0).messages.at(0)),
            "08 ff ff ff ff ff ff ff ff ff 01 12 05 23 73 6b 69 70");
}

TEST(ScenarioFileTest, RejectsBadLinesWithTheirNumber) {
  // Shared by the three malformed batches lines below, since each of them reports the same usage
  // text.
  constexpr const char* kBatchesUsage =
      "line 1: batches needs a count (1 to 1000000), a row count (0 to 1000000) and optionally "
      "protobuf or msgpack";
  struct Case {
    const char* text;
    const char* error;
  };
  // Notable cases: a single hex digit is rejected; a bare message-file reports "cannot read " with
  // an empty name; anything after a message-file is rejected; the text-format error carries the
  // protobuf parser's own row:column position.
  const Case cases[] = {
      {"message 08", "line 1: directive before any rpc name: message"},
      {"login\n  message 0", "line 2: bad hex bytes"},
      {"login\n  message zz", "line 2: bad hex bytes"},
      {"query\n  status 17", "line 2: status code must be 0 to 16"},
      {"query\n  status x", "line 2: status code must be 0 to 16"},
      {"query\n  delay-ms -1", "line 2: delay-ms needs a number"},
      {"query\n  repeat 0", "line 2: repeat needs 1 to 1000000"},
      {"query\n  trailer lonely", "line 2: trailer needs a key and a value"},
      {"query\n  compression zip", "line 2: unknown compression: zip"},
      {"query\n  bogus", "line 2: unknown directive: bogus"},
      {"query now", "line 1: unexpected text after the rpc name"},
      {"query\n  text state: \"x\"",
       "line 2: not a query.ClientResponse in text format: 1:8: Expected integer, got: \"x\""},
      {"batches 0 10", kBatchesUsage},
      {"batches 2", kBatchesUsage},
      {"batches 2 10 json", kBatchesUsage},
      {"arrow-batches 2",
       "line 1: arrow-batches needs a count (1 to 1000000), a file and, if any, a metadata file"},
      {"arrow-batches 2 /nonexistent/rows.arrow", "line 1: cannot read /nonexistent/rows.arrow"},
      {"query\n  message-file /nonexistent/answer", "line 2: cannot read /nonexistent/answer"},
      {"query\n  message-file", "line 2: cannot read "},
      {"query\n  message-file /dev/null\n  message 08",
       "line 3: a message-file is the last message of its answer: message after it"},
      {"query\n  message-file /dev/null\n  text state: 1",
       "line 3: a message-file is the last message of its answer: text after it"},
  };
  // Streaming c.text prints the failing scenario next to the mismatch.
  for (const Case& c : cases) EXPECT_EQ(parse_scenario(c.text).error, c.error) << c.text;
}

// Message files are stored as paths in message_files, separate from inline messages, and repeat
// copies both lists.
TEST(ScenarioFileTest, MessageFilesFollowTheAnswersMessagesAndAreReadAsTheyAreSent) {
  testing::TempDir dir;
  const std::string path = dir.file("answer").string();
  // The word "later" never shows up in messages, which shows the file's contents are not copied
  // into the answer while parsing.
  std::ofstream(path) << "later";
  ScenarioParse parse = parse_scenario("query\n  message 08 01\n  message-file " + path +
                                       "\n  message-file " + path + "\n  status 4\n  repeat 2\n");
  ASSERT_EQ(parse.error, "");
  const std::vector<Answer>& queries = parse.scenario.answers.at(kQueryMethod);
  ASSERT_EQ(queries.size(), 2u);
  for (const Answer& query : queries) {
    EXPECT_EQ(query.messages, (std::vector<std::string>{bytes_from_hex("08 01")}));
    EXPECT_EQ(query.message_files, (std::vector<std::string>{path, path}));
    EXPECT_EQ(query.status_code, 4);
  }
}

// batches 3 2 msgpack adds three query answers with two rows each and leaves the login answer
// alone. In the expected calls the third argument is 1 for every batch except the last, which gets
// 3. The 77 is the stmt_id, encoded as 28 4d.
TEST(ScenarioFileTest, BatchesGiveManyQueryAnswersEndingWithTheLastState) {
  ScenarioParse parse = parse_scenario("login\n  message 08 01\nbatches 3 2 msgpack\n");
  ASSERT_EQ(parse.error, "");
  const std::vector<Answer>& queries = parse.scenario.answers.at(kQueryMethod);
  ASSERT_EQ(queries.size(), 3u);
  const BatchSource source{BatchEncoding::MessagePack, 2, {}, {}};
  EXPECT_EQ(queries[0].messages.at(0), generated_batch(source, 0, 1, 77));
  EXPECT_EQ(queries[1].messages.at(0), generated_batch(source, 1, 1, 77));
  EXPECT_EQ(queries[2].messages.at(0), generated_batch(source, 2, 3, 77));
}

// When no metadata file is given, meta holds a MessagePack array of four type-name hints. Its
// length 0x1f = 31 is 1 byte of array header plus 6 + 7 + 7 + 10 bytes for the four strings.
TEST(ScenarioFileTest, ArrowBatchesCarryTheFileAndTheColumnHints) {
  testing::TempDir dir;
  const std::string path = dir.file("rows.arrow").string();
  std::ofstream(path) << "ARROW1";
  ScenarioParse parse = parse_scenario("arrow-batches 2 " + path + "\n");
  ASSERT_EQ(parse.error, "");
  const std::vector<Answer>& queries = parse.scenario.answers.at(kQueryMethod);
  ASSERT_EQ(queries.size(), 2u);
  // queries[1] is the last of the two batches, so it carries state 3. The data field holds the
  // file's six bytes exactly as written.
  EXPECT_EQ(queries[1].messages.at(0), testing::hex_bytes(R"(
      08 03                           # state 3
      22 06 "ARROW1"                  # data: the file
      28 4d                           # stmt_id 77
      32 1f 94 a5 "int64" a6 "string" a6 "double" a9 "timestamp"  # meta: the hints
  )"));
}

TEST(ScenarioFileTest, ArrowBatchesCarryTheMetadataFileWhenGiven) {
  testing::TempDir dir;
  const std::string path = dir.file("rows.arrow").string();
  const std::string meta = dir.file("hints").string();
  std::ofstream(path) << "ARROW1";
  // These bytes form a MessagePack array holding the one string "uuid". They are copied unchanged
  // into meta, which is why the expected length is 06.
  std::ofstream(meta) << "\x91\xa4uuid";
  ScenarioParse parse = parse_scenario("arrow-batches 1 " + path + " " + meta + "\n");
  ASSERT_EQ(parse.error, "");
  EXPECT_EQ(parse.scenario.answers.at(kQueryMethod).at(0).messages.at(0), testing::hex_bytes(R"(
      08 03                           # state 3
      22 06 "ARROW1"                  # data: the file
      28 4d                           # stmt_id 77
      32 06 91 a4 "uuid"              # meta: the file's bytes
  )"));
  // A missing metadata file is reported the same way as a missing data file.
  EXPECT_EQ(parse_scenario("arrow-batches 1 " + path + " /nonexistent/hints\n").error,
            "line 1: cannot read /nonexistent/hints");
}

// Index 3 produces the fourth row: id 4, name_4, score 6 (4 × 1.5) and a timestamp 4 seconds after
// the base. The result length 0x3b = 59 is 21 bytes of column names plus 2 + 36 for the row.
TEST(BatchGeneratorTest, ProtobufBatchHoldsTheFourColumns) {
  const BatchSource source{BatchEncoding::Protobuf, 1, {}, {}};
  EXPECT_EQ(generated_batch(source, 3, 3, 77), testing::hex_bytes(R"(
      08 03                                       # state 3
      12 3b                                       # result
        0a 02 "id" 0a 04 "name" 0a 05 "score" 0a 02 "ts"
        12 24                                     # row 4
          0a 02 38 04                             # u64 4
          0a 08 12 06 "name_4"                    # str
          0a 09 21 00 00 00 00 00 00 18 40        # double 6
          0a 09 30 80 92 dd 91 8c e1 e6 02        # i64 2020-01-01 00:00:04 in microseconds
      28 4d                                       # stmt_id 77
  )"));
}

// Index 0 produces row 1: score 1.5 and a timestamp 1 second after the base. The data length 164
// is written as the varint a4 01. After the data row, this first batch adds a schema row of six
// empty Vector columns.
TEST(BatchGeneratorTest, MessagePackBatchEndsTheFirstBatchWithASchemaRow) {
  const BatchSource source{BatchEncoding::MessagePack, 1, {}, {}};
  EXPECT_EQ(generated_batch(source, 0, 3, 77), testing::hex_bytes(R"(
      08 03                                         # state 3
      22 a4 01                                      # data: a DataSet of 164 bytes
        92 94 a2 "id" a4 "name" a5 "score" a2 "ts"  # {column_names, rows}
        92                                          # row 1 and the schema row
          92 94                                     # {data, count}
            81 a5 "Int64" d3 00 00 00 00 00 00 00 01
            81 a6 "String" a6 "name_1"
            81 a6 "Double" cb 3f f8 00 00 00 00 00 00       # 1.5
            81 a9 "Timestamp" d3 00 05 9b 08 c2 09 82 40    # 2020-01-01 00:00:01
            d3 00 00 00 00 00 00 00 00
          92 96                                     # six empty schema columns
            81 a6 "Vector" 90  81 a6 "Vector" 90  81 a6 "Vector" 90
            81 a6 "Vector" 90  81 a6 "Vector" 90  81 a6 "Vector" 90
            d3 00 00 00 00 00 00 00 00
      28 4d                                         # stmt_id 77
  )"));
}

// bytes_from_hex accepts uppercase digits and newlines, and hex_from_bytes writes lowercase.
// Splitting one byte across a space, as in "0 a", throws invalid_argument.
TEST(HexTest, RoundTrips) {
  EXPECT_EQ(bytes_from_hex("0a 04\n7F"), std::string("\x0a\x04\x7f", 3));
  EXPECT_EQ(hex_from_bytes(std::string("\x00\xff", 2)), "00 ff");
  EXPECT_THROW(bytes_from_hex("0 a"), std::invalid_argument);
}

}  // namespace
}  // namespace velmoran::fake
