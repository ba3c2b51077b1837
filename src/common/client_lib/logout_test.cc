/*
 * Checks client_logout over a fake connection: the request body, the outcome chosen by the
 * answer's status, that nothing is printed, and how failed calls convert.
 */
#include "common/client_lib/logout.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes_test_util.h"
#include "support/fake_connection_test_util.h"

namespace velmoran {
namespace {

using fake::hex_from_bytes;
using fake::kLogoutMethod;
using fake::reply;
using fake::Scenario;
using ::velmoran::testing::hex_bytes;

TEST(Logout, AnswerStatusDecides) {
  struct Case {
    std::string answer_hex;
    bool ok;
    std::string message;
  };
  // Only the status field decides the outcome: a message alone keeps success, and a nonzero status
  // fails with whatever message came, even an empty one.
  const Case cases[] = {
      {"", true, ""},
      {"12 03 62 79 65", true, ""},  // status 0 with a message is still a success
      {"08 ff ff ff ff ff ff ff ff ff 01", false, ""},  // -1, no message
      {"08 01 12 04 67 6f 6e 65", false, "gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer_hex);
    FakeConnection connected =
        connect_to_fake(Scenario().add(kLogoutMethod, reply(hex_bytes(c.answer_hex))));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Stdout and stderr are captured around the call alone, to show the logout writes nothing.
    Result<void> result = client_logout(connected.client, 9);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(result.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(error_code_debug(result.error()),
                error_code_debug(ErrorCode::FailToCloseSession(c.message)));
    }
    // Every case sends the same session id 9, so the request body is the same whatever the answer.
    EXPECT_EQ(hex_from_bytes(connected.server->requests().at(0).body), "08 09");
  }
}

TEST(Logout, SessionZeroSendsAnEmptyRequest) {
  FakeConnection connected = connect_to_fake(Scenario().add(kLogoutMethod, reply("")));
  EXPECT_TRUE(client_logout(connected.client, 0).ok());
  // With session id 0 the request body is empty.
  EXPECT_EQ(connected.server->requests().at(0).body, "");
}

TEST(Logout, FailedCallGivesTheStatusConversion) {
  struct Case {
    fake::Answer answer;
    ErrorCode error;
  };
  // An empty Answer stands for a reply with no message, which converts to status 13.
  const Case cases[] = {
      {fake::Answer{},
       ErrorCode::GrpcStatusError("Code = 13, message = Missing response message.")},
      {fake::status(5, "no such"), ErrorCode::GrpcStatusError("Code = 5, message = no such")},
  };
  for (const Case& c : cases) {
    FakeConnection connected = connect_to_fake(Scenario().add(kLogoutMethod, c.answer));
    Result<void> result = client_logout(connected.client, 1);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(error_code_debug(result.error()), error_code_debug(c.error));
  }
}

}  // namespace
}  // namespace velmoran
