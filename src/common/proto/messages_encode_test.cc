/*
 * Checks the request encoders byte for byte against expected wire bytes, written as spaced hex.
 * Each test builds a request, encodes it and compares the hex of the result. The tests cover plain
 * fields left out when zero or empty, optional fields written whenever present, and tag order.
 */
#include "common/proto/messages_encode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velmoran {
namespace {

std::string hex_of(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (char c : bytes) {
    // The cast to unsigned char keeps bytes of 0x80 and above from turning negative and indexing
    // outside kDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) text.push_back(' ');
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  return text;
}

// The first request of a statement carries no stmt_id; the next ones add it.
ClientRequest first_request() {
  ClientRequest request;
  request.graph_id = 3;
  request.statement = "RETURN 1";
  request.session_id = 7;
  request.query_option = 0;
  request.batch_size = 100;
  return request;
}

TEST(EncodeClientRequestTest, WritesTheFirstRequestOfAStatement) {
  EXPECT_EQ(hex_of(encode_client_request(first_request())),
            "08 03 12 08 52 45 54 55 52 4e 20 31 20 07 28 00 30 64");
}

TEST(EncodeClientRequestTest, AppendsTheStatementIdOfTheNextRequests) {
  ClientRequest request = first_request();
  request.stmt_id = 9;
  EXPECT_EQ(hex_of(encode_client_request(request)),
            "08 03 12 08 52 45 54 55 52 4e 20 31 20 07 28 00 30 64 38 09");
  // A present stmt_id of 0 is still written: its key 0x38 (field 7, varint) and a zero byte.
  request.stmt_id = 0;
  EXPECT_EQ(hex_of(encode_client_request(request)),
            "08 03 12 08 52 45 54 55 52 4e 20 31 20 07 28 00 30 64 38 00");
}

TEST(EncodeClientRequestTest, WritesANegativeBatchSizeAsTenBytes) {
  ClientRequest request;
  request.query_option = 0;
  // All 64 bits set take ten 7-bit varint groups: nine 0xff bytes and a final 01.
  request.batch_size = static_cast<std::uint64_t>(std::int64_t{-1});
  EXPECT_EQ(hex_of(encode_client_request(request)), "28 00 30 ff ff ff ff ff ff ff ff ff 01");
}

TEST(EncodeClientRequestTest, WritesMapEntriesAfterTheStatement) {
  ClientRequest request;
  request.statement = "s";
  // std::map iterates in key order, so the "e" entry comes first, and its empty value leaves that
  // entry holding only its key.
  request.parameters = {{"k", "v"}, {"e", ""}};
  EXPECT_EQ(hex_of(encode_client_request(request)),
            "12 01 73 1a 03 0a 01 65 1a 06 0a 01 6b 12 01 76");
}

TEST(EncodeClientRequestTest, LeavesOutDefaultsAndAbsentFields) {
  EXPECT_EQ(encode_client_request(ClientRequest{}), "");
}

TEST(EncodeLoginRequestTest, WritesUserPasswordAndLoginOption) {
  const LoginRequest request{.user = "root",
                             .password = "pw",
                             .graph_id = {},
                             .graph_name = {},
                             .login_option = true,
                             .no_auth = {}};
  EXPECT_EQ(hex_of(encode_login_request(request)), "0a 04 72 6f 6f 74 12 02 70 77 28 01");
}

LoginRequest login_request(std::uint32_t graph_id, std::string graph_name, bool no_auth) {
  return LoginRequest{"", "", graph_id, std::move(graph_name), true, no_auth};
}

TEST(EncodeLoginRequestTest, WritesPresentOptionalsEvenWhenEmpty) {
  EXPECT_EQ(hex_of(encode_login_request(login_request(0, "", false))), "18 00 22 00 28 01 30 00");
  // 300 as a varint is 0xac (low seven bits 0x2c plus the continuation bit), then 300 >> 7 = 0x02.
  EXPECT_EQ(hex_of(encode_login_request(login_request(300, "g", true))),
            "18 ac 02 22 01 67 28 01 30 01");
}

TEST(EncodeLogoutItemTest, LeavesOutSessionZero) {
  // session_id is a plain field, so 0 leaves the body empty.
  EXPECT_EQ(encode_logout_item(LogoutRequest{0}), "");
  EXPECT_EQ(hex_of(encode_logout_item(LogoutRequest{7})), "08 07");
}

}  // namespace
}  // namespace velmoran
