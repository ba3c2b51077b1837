// The velmoran-fake-server program as the shell tests and the demo run it.
#include <grpcpp/create_channel.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/harness.h"
#include "support/bytes_test_util.h"

namespace velmoran::e2e {
namespace {

// `message` holds the reply's bytes joined together; it stays empty unless the status is OK.
struct Answer {
  grpc::Status status;
  std::string message;
};

// One unary call with raw bytes, straight through grpc++.
Answer call(const std::string& endpoint, const std::string& method, const std::string& body) {
  // A proxy of the machine's environment must not come between the test and the server.
  grpc::ChannelArguments args;
  args.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
  auto channel = grpc::CreateCustomChannel(endpoint, grpc::InsecureChannelCredentials(), args);
  grpc::GenericStub stub(channel);
  grpc::ClientContext context;
  grpc::CompletionQueue queue;
  grpc::Slice slice(body);
  // The request is a single slice holding `body` as given.
  grpc::ByteBuffer request(&slice, 1);
  grpc::ByteBuffer reply;
  Answer answer;
  auto reader = stub.PrepareUnaryCall(&context, method, request, &queue);
  reader->StartCall();
  // `&answer` is only the tag, and it is the only one on the queue, so the one Next call below
  // returns when Finish completes.
  reader->Finish(&reply, &answer.status, &answer);
  void* tag;
  bool ok;
  EXPECT_TRUE(queue.Next(&tag, &ok));
  std::vector<grpc::Slice> slices;
  // Dump gathers the reply's slices; their bytes are appended in order.
  if (answer.status.ok() && reply.Dump(&slices).ok())
    for (const grpc::Slice& part : slices)
      answer.message.append(reinterpret_cast<const char*>(part.begin()), part.size());
  // A completion queue must be shut down and drained until Next returns false before it is
  // destroyed.
  queue.Shutdown();
  while (queue.Next(&tag, &ok)) {
  }
  return answer;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(FakeServerProgramTest, ServesTheScenarioFileAndRecordsRequests) {
  TempDir dir;
  std::filesystem::path scenario =
      dir.write("scenario.txt", "login\n  message 08 01 10 05 18 02\nlogout\n  status 5 gone\n");
  std::filesystem::path record = dir.path() / "requests.txt";
  FakeServerProcess server(scenario, record);
  ASSERT_NE(server.port(), 0);

  Answer login = call(server.endpoint(), fake::kLoginMethod,
                      ::velmoran::testing::hex_bytes(R"(0a 04 "root")"));
  EXPECT_TRUE(login.status.ok()) << login.status.error_message();
  EXPECT_EQ(login.message, ::velmoran::testing::hex_bytes("08 01 10 05 18 02"));
  Answer logout =
      call(server.endpoint(), fake::kLogoutMethod, ::velmoran::testing::hex_bytes("08 05"));
  EXPECT_EQ(logout.status.error_code(), grpc::StatusCode::NOT_FOUND);
  EXPECT_EQ(logout.status.error_message(), "gone");
  // The server is stopped and reaped first, so the record is read only after the process has
  // ended.
  server.stop();
  // The record holds one line per call in order: the method path, then the request bytes in hex.
  EXPECT_EQ(read_file(record),
            "/query.QueryService/Login 0a 04 72 6f 6f 74\n/query.QueryService/Logout 08 05\n");
}

TEST(FakeServerProgramTest, ABadScenarioDoesNotStart) {
  TempDir dir;
  FakeServerProcess server(dir.write("scenario.txt", "query\n  bogus\n"));
  // With a bad scenario no port line is read, and atoi of an empty line gives 0.
  EXPECT_EQ(server.port(), 0);
}

}  // namespace
}  // namespace velmoran::e2e
