// What a channel receives: the bound of each call's answer and the quota gRPC is given, as the
// address space left sets them, and the calls held to them on both sides.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/client_lib/grpc_call.h"
#include "common/client_lib/grpc_channel_internal.h"
#include "common/client_lib/grpc_query_service_client.h"
#include "common/memory/batch_budget.h"
#include "fake_server/fake_server.h"

namespace velmoran {
namespace {

constexpr std::size_t kKiB = std::size_t{1} << 10;
constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr int kMost = std::numeric_limits<int>::max();

TEST(ReceiveBounds, TheReserveIsAStackForEachThreadOfTheConnectionAndWhatLiesBeside) {
  const struct {
    std::size_t cores;
    std::size_t reserve;
  } cases[] = {
      {1, 62 * kMiB}, {2, 62 * kMiB}, {8, 110 * kMiB}, {32, 302 * kMiB}, {64, 302 * kMiB},
  };
  for (const auto& c : cases) EXPECT_EQ(address_space_reserve(c.cores), c.reserve) << c.cores;
}

TEST(ReceiveBounds, TheRoomIsWhatTheAddressSpaceLeavesPastTheReserve) {
  EXPECT_EQ(room_for_answers(std::nullopt, 110 * kMiB), std::nullopt);
  EXPECT_EQ(room_for_answers(0, 110 * kMiB), 0u);
  EXPECT_EQ(room_for_answers(110 * kMiB, 110 * kMiB), 0u);
  EXPECT_EQ(room_for_answers(110 * kMiB + 5, 110 * kMiB), 5u);
}

TEST(ReceiveBounds, WithoutALimitAQueryTakesWhatABatchMayHoldAndALoginOrLogout16MiB) {
  const ReceiveBounds bounds = receive_bounds(std::nullopt);
  EXPECT_EQ(bounds.query, kMost);
  EXPECT_EQ(bounds.reply, 16 << 20);
  EXPECT_EQ(bounds.quota_slack, kReceiveQuotaSlack);
}

// Under a limit, an answer at the bound fits three times in the room beside the quota's slack,
// and one of a byte more would not.
TEST(ReceiveBounds, UnderALimitAQuerysAnswerIsTheLargestThatFitsThreeTimesBesideTheSlack) {
  const struct {
    std::size_t room;
    int query;
    std::size_t slack;
  } cases[] = {
      {0, 0, 0},
      {31, 10, 0},
      {32, 10, 1},
      {5'848 * kKiB, 1'933'738, 187'136},
      {960 * kMiB, 310 * kMiB, 30 * kMiB},
      {960 * kMiB + 2, 310 * kMiB, 30 * kMiB},
      {960 * kMiB + 3, 310 * kMiB + 1, 30 * kMiB},
      {4032 * kMiB, static_cast<int>(3968 * kMiB / 3), kReceiveQuotaSlack},
      {std::size_t{64} << 30, kMost, kReceiveQuotaSlack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    const ReceiveBounds bounds = receive_bounds(c.room);
    EXPECT_EQ(bounds.query, c.query);
    EXPECT_EQ(bounds.quota_slack, c.slack);
    EXPECT_EQ(bounds.reply, std::min(16 << 20, c.query));
    const auto query = static_cast<std::size_t>(bounds.query);
    EXPECT_LE(kAddressSpacePerAnswerByte * query + bounds.quota_slack, c.room);
    if (bounds.query < kMost) {
      EXPECT_GT(kAddressSpacePerAnswerByte * (query + 1) + bounds.quota_slack, c.room);
    }
  }
}

TEST(ReceiveBounds, EachCallIsGivenItsBoundAndTheSlackAsItsQuota) {
  const ReceiveBounds bounds{.query = 300 << 20, .reply = 16 << 20, .quota_slack = 30 * kMiB};
  EXPECT_EQ(answer_bound(bounds, kQueryPath), 300 << 20);
  EXPECT_EQ(answer_bound(bounds, kLoginPath), 16 << 20);
  EXPECT_EQ(answer_bound(bounds, kLogoutPath), 16 << 20);
  EXPECT_EQ(call_quota(bounds, kQueryPath), 330 * kMiB);
  EXPECT_EQ(call_quota(bounds, kLoginPath), 46 * kMiB);
  EXPECT_EQ(call_quota(bounds, kLogoutPath), 46 * kMiB);
  // A connection given less than it takes to connect would not connect at all.
  const ReceiveBounds none{.query = 0, .reply = 0, .quota_slack = 0};
  EXPECT_EQ(call_quota(none, kQueryPath), kConnectionQuota);
  EXPECT_EQ(call_quota(none, kLoginPath), kConnectionQuota);
}

TEST(ReceiveBounds, TheServiceConfigurationHoldsTheBoundOfALoginAndALogout) {
  const ReceiveBounds bounds{.query = 300 << 20, .reply = 1234, .quota_slack = 0};
  EXPECT_EQ(bounds_service_config(bounds),
            R"({"methodConfig":[{"name":[{"service":"query.QueryService","method":"Login"},)"
            R"({"service":"query.QueryService","method":"Logout"}],)"
            R"("maxResponseMessageBytes":1234}]})");
}

const grpc_arg* channel_setting(const grpc_channel_args& settings, std::string_view key) {
  for (std::size_t i = 0; i < settings.num_args; ++i) {
    if (settings.args[i].key == key) return &settings.args[i];
  }
  return nullptr;
}

TEST(ReceiveBounds, TheChannelSettingsHoldTheBounds) {
  const ReceiveBounds bounds{.query = 300 << 20, .reply = 1234, .quota_slack = 0};
  std::optional<grpc::ResourceQuota> quota;
  const grpc::ChannelArguments arguments = channel_arguments(0, bounds, quota);
  const grpc_channel_args settings = arguments.c_channel_args();
  const grpc_arg* bound = channel_setting(settings, GRPC_ARG_MAX_RECEIVE_MESSAGE_LENGTH);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->value.integer, 300 << 20);
  const grpc_arg* config = channel_setting(settings, GRPC_ARG_SERVICE_CONFIG);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->value.string, bounds_service_config(bounds));
  EXPECT_NE(channel_setting(settings, GRPC_ARG_RESOURCE_QUOTA), nullptr);
  EXPECT_TRUE(quota.has_value());
}

// What a field of `size` bytes holds beside its key and length.
std::size_t field_body(std::size_t size) {
  std::size_t length_bytes = 1;
  while (size - 1 - length_bytes >= std::size_t{1} << (7 * length_bytes)) ++length_bytes;
  return size - 1 - length_bytes;
}

// A field of key `key` and `size` bytes.
std::string field_filling(char key, std::size_t size) {
  const std::size_t body = field_body(size);
  std::string field(1, key);
  for (std::size_t rest = body;; rest >>= 7) {
    if (rest < 0x80) {
      field.push_back(static_cast<char>(rest));
      break;
    }
    field.push_back(static_cast<char>((rest & 0x7f) | 0x80));
  }
  field.append(body, 'x');
  return field;
}

// Answers of each call of exactly `size` bytes: a login that grants a session and names a
// graph, a logout with a message, a query's last batch with data.
constexpr std::string_view kGrantedLogin = "\x08\x01\x10\x05\x18\x02";
std::string login_answer(std::size_t size) {
  return std::string(kGrantedLogin) + field_filling('\x22', size - kGrantedLogin.size());
}
std::string logout_answer(std::size_t size) { return field_filling('\x12', size); }
std::string query_answer(std::size_t size) { return "\x08\x03" + field_filling('\x22', size - 2); }
std::size_t query_data_size(std::size_t size) { return field_body(size - 2); }

std::string larger_than_max(std::size_t size, int bound) {
  return "Received message larger than max (" + std::to_string(size) + " vs. " +
         std::to_string(bound) + ")";
}

constexpr int kResourceExhausted = 8;

class BoundedCalls : public ::testing::Test {
 protected:
  // A client on a channel with `bounds`, to a server that plays `scenario`.
  QueryServiceClient& connect(fake::Scenario scenario, const ReceiveBounds& bounds) {
    server_ = fake::FakeServer::start(std::move(scenario));
    EXPECT_NE(server_, nullptr);
    GrpcChannel channel(
        open_channel("127.0.0.1", static_cast<std::uint16_t>(server_->port()), 0, bounds));
    EXPECT_TRUE(channel.connect(60));
    client_.emplace(std::move(channel));
    return *client_;
  }

  std::unique_ptr<fake::FakeServer> server_;
  std::optional<QueryServiceClient> client_;
};

// A Login's and a Logout's answer at their bound are received and one of a byte more is
// refused, while a Query's answer past that bound is received, under the bound of its own.
TEST_F(BoundedCalls, ALoginOrLogoutAnswerPastItsBoundIsRefusedAndAQueryAnswerIsNot) {
  constexpr int kReplyBound = 64 << 10;
  constexpr auto kBound = std::size_t{kReplyBound};
  ASSERT_EQ(login_answer(kBound).size(), kBound);
  ASSERT_EQ(logout_answer(kBound).size(), kBound);
  QueryServiceClient& client =
      connect(fake::Scenario()
                  .add(fake::kLoginMethod, fake::reply(login_answer(kBound)))
                  .add(fake::kLoginMethod, fake::reply(login_answer(kBound + 1)))
                  .add(fake::kLogoutMethod, fake::reply(logout_answer(kBound)))
                  .add(fake::kLogoutMethod, fake::reply(logout_answer(kBound + 1)))
                  .add(fake::kQueryMethod, fake::reply(query_answer(kBound + 1))),
              ReceiveBounds{.query = 1 << 20, .reply = kReplyBound, .quota_slack = 0});
  const LoginRequest login{"root", "pw", {}, {}, true, {}};
  const Result<LoginResponse, GrpcStatus> at_bound = client.login(login);
  ASSERT_TRUE(at_bound.ok()) << at_bound.error().message;
  EXPECT_EQ(at_bound->session_id, 5u);
  const Result<LoginResponse, GrpcStatus> past_bound = client.login(login);
  ASSERT_FALSE(past_bound.ok());
  EXPECT_EQ(past_bound.error().code, kResourceExhausted);
  EXPECT_EQ(past_bound.error().message, larger_than_max(kBound + 1, kReplyBound));

  const Result<LogoutResponse, GrpcStatus> logout_at_bound = client.logout(LogoutRequest{5});
  EXPECT_TRUE(logout_at_bound.ok()) << logout_at_bound.error().message;
  const Result<LogoutResponse, GrpcStatus> logout_past_bound = client.logout(LogoutRequest{5});
  ASSERT_FALSE(logout_past_bound.ok());
  EXPECT_EQ(logout_past_bound.error().code, kResourceExhausted);
  EXPECT_EQ(logout_past_bound.error().message, larger_than_max(kBound + 1, kReplyBound));

  const Result<ClientAnswer, GrpcStatus> query = client.query(ClientRequest{});
  ASSERT_TRUE(query.ok()) << query.error().message;
  EXPECT_EQ(query->data.size(), query_data_size(kBound + 1));
}

// A Query's answer at its bound is received, and one of a byte more refused.
TEST_F(BoundedCalls, AQueryAnswerPastTheBoundIsRefused) {
  constexpr int kBound = 1 << 20;
  ASSERT_EQ(query_answer(kBound).size(), std::size_t{kBound});
  QueryServiceClient& client =
      connect(fake::Scenario()
                  .add(fake::kQueryMethod, fake::reply(query_answer(kBound)))
                  .add(fake::kQueryMethod, fake::reply(query_answer(kBound + 1))),
              ReceiveBounds{.query = kBound, .reply = 1024, .quota_slack = kReceiveQuotaSlack});
  const Result<ClientAnswer, GrpcStatus> at_bound = client.query(ClientRequest{});
  ASSERT_TRUE(at_bound.ok()) << at_bound.error().message;
  EXPECT_EQ(at_bound->data.size(), query_data_size(kBound));
  const Result<ClientAnswer, GrpcStatus> past_bound = client.query(ClientRequest{});
  ASSERT_FALSE(past_bound.ok());
  EXPECT_EQ(past_bound.error().code, kResourceExhausted);
  EXPECT_EQ(past_bound.error().message, larger_than_max(kBound + 1, kBound));
}

// The quota follows each call: shrunk to a Login's bound, which its answer passes, and grown
// again to a Query's, whose answer of the same size the quota of the login would have stopped.
TEST_F(BoundedCalls, TheQuotaIsSizedForEachCall) {
  constexpr std::size_t kAnswer = 20 * kMiB;
  QueryServiceClient& client =
      connect(fake::Scenario()
                  .add(fake::kLoginMethod, fake::reply(login_answer(kAnswer)))
                  .add(fake::kQueryMethod, fake::reply(query_answer(kAnswer))),
              ReceiveBounds{.query = 32 << 20, .reply = 1 << 20, .quota_slack = 0});
  const Result<LoginResponse, GrpcStatus> login =
      client.login(LoginRequest{"root", "pw", {}, {}, true, {}});
  ASSERT_FALSE(login.ok());
  EXPECT_EQ(login.error().code, kResourceExhausted);
  const Result<ClientAnswer, GrpcStatus> query = client.query(ClientRequest{});
  ASSERT_TRUE(query.ok()) << query.error().message;
  EXPECT_EQ(query->data.size(), query_data_size(kAnswer));
}

}  // namespace
}  // namespace velmoran
