#include "fake_server/scenario_file.h"

#include <gtest/gtest.h>

#include "fake_server/batch_generator.h"

namespace velmoran::fake {
namespace {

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
  EXPECT_EQ(hex_from_bytes(answers.at(kLoginMethod)[0].messages.at(0)), "08 01 10 05 18 02");

  const std::vector<Answer>& queries = answers.at(kQueryMethod);
  ASSERT_EQ(queries.size(), 3u);
  EXPECT_EQ(queries[0].messages,
            (std::vector<std::string>{bytes_from_hex("08 03"), bytes_from_hex("08 01")}));
  EXPECT_EQ(queries[0].status_code, 5);
  EXPECT_EQ(queries[0].status_message, "not found: here");
  EXPECT_EQ(queries[0].trailers,
            (std::vector<std::pair<std::string, std::string>>{{"x-extra", "yes"}}));
  EXPECT_EQ(queries[0].delay, std::chrono::milliseconds(20));
  EXPECT_EQ(queries[0].compression, "gzip");
  for (int i = 1; i < 3; ++i) {
    EXPECT_TRUE(queries[i].trailers_only);
    EXPECT_TRUE(queries[i].messages.empty());
    EXPECT_EQ(queries[i].status_code, 2);
    EXPECT_EQ(queries[i].status_message, "SCHEMA_NOT_FOUND: graph g1");
  }
  ASSERT_EQ(answers.at("/other.Service/Call").size(), 1u);
  EXPECT_EQ(hex_from_bytes(answers.at(kLogoutMethod).at(0).messages.at(0)),
            "08 ff ff ff ff ff ff ff ff ff 01 12 05 23 73 6b 69 70");
}

TEST(ScenarioFileTest, RejectsBadLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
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
      {"batches 0 10",
       "line 1: batches needs a count (1 to 1000000) and a row count (0 to 1000000)"},
      {"batches 2", "line 1: batches needs a count (1 to 1000000) and a row count (0 to 1000000)"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_scenario(c.text).error, c.error) << c.text;
}

TEST(ScenarioFileTest, BatchesGiveManyQueryAnswersEndingWithTheLastState) {
  ScenarioParse parse = parse_scenario("login\n  message 08 01\nbatches 3 2\n");
  ASSERT_EQ(parse.error, "");
  const std::vector<Answer>& queries = parse.scenario.answers.at(kQueryMethod);
  ASSERT_EQ(queries.size(), 3u);
  EXPECT_EQ(queries[0].messages.at(0), generated_batch(2, 0, 1, 77));
  EXPECT_EQ(queries[1].messages.at(0), generated_batch(2, 2, 1, 77));
  EXPECT_EQ(queries[2].messages.at(0), generated_batch(2, 4, 3, 77));
}

TEST(BatchGeneratorTest, BatchIsAClientResponseWithADataSet) {
  // state 3, result {header "id", header "name", row {u64 4, str "name-4"}}, stmt_id 77
  EXPECT_EQ(hex_from_bytes(generated_batch(1, 4, 3, 77)),
            "08 03 12 1a 0a 02 69 64 0a 04 6e 61 6d 65 12 0e 0a 02 38 04 0a 08 12 06 6e 61 6d 65 "
            "2d 34 28 4d");
}

TEST(HexTest, RoundTrips) {
  EXPECT_EQ(bytes_from_hex("0a 04\n7F"), std::string("\x0a\x04\x7f", 3));
  EXPECT_EQ(hex_from_bytes(std::string("\x00\xff", 2)), "00 ff");
  EXPECT_THROW(bytes_from_hex("0 a"), std::invalid_argument);
}

}  // namespace
}  // namespace velmoran::fake
