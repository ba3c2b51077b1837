/*
 * Tests the server's message files end to end through a raw generic gRPC client, checking each
 * message and the final status a call returns. The helper call drives one call on a completion
 * queue one step at a time. Each test starts its own server on a free port, reading files from a
 * temporary directory.
 */
#include "fake_server/fake_server.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir_test_util.h"

namespace velmoran::fake {
namespace {

struct Played {
  std::vector<std::string> messages;
  grpc::Status status;
};

std::string bytes_of(const grpc::ByteBuffer& buffer) {
  std::vector<grpc::Slice> slices;
  std::string bytes;
  EXPECT_TRUE(buffer.Dump(&slices).ok());
  for (const grpc::Slice& slice : slices)
    bytes.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  return bytes;
}

// One call of `method` with an empty request, straight through grpc++: every message it
// answers, and its status.
Played call(const FakeServer& server, const std::string& method) {
  // A proxy of the machine's environment must not come between the test and the server.
  grpc::ChannelArguments args;
  args.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
  grpc::GenericStub stub(
      grpc::CreateCustomChannel(server.endpoint(), grpc::InsecureChannelCredentials(), args));
  grpc::ClientContext context;
  grpc::CompletionQueue queue;
  void* tag = nullptr;
  bool ok = false;
  // Each operation is started with a null tag and waited for before the next, so step reports
  // whether the one pending operation succeeded.
  const auto step = [&] { return queue.Next(&tag, &ok) && ok; };
  std::unique_ptr<grpc::GenericClientAsyncReaderWriter> stream =
      stub.PrepareCall(&context, method, &queue);
  Played played;
  stream->StartCall(nullptr);
  grpc::Slice empty(std::string{});
  const grpc::ByteBuffer request(&empty, 1);
  // The request is written and half-closed together only if the call started; the following step
  // waits for that write.
  if (step()) stream->WriteLast(request, grpc::WriteOptions(), nullptr);
  step();
  // Reads until one fails, which happens at the end of the stream after the last message.
  for (grpc::ByteBuffer message;;) {
    stream->Read(&message, nullptr);
    if (!step()) break;
    played.messages.push_back(bytes_of(message));
  }
  stream->Finish(&played.status, nullptr);
  step();
  // A completion queue must be shut down and drained of events before it is destroyed.
  queue.Shutdown();
  while (queue.Next(&tag, &ok)) {
  }
  return played;
}

TEST(FakeServerTest, MessageFilesAreSentAfterTheMessagesAndReadAgainForEveryAnswer) {
  testing::TempDir dir;
  // Two identical answers called twice show each file is read again for the second call; the 3 MiB
  // file (3 << 20 bytes) and the empty one, which arrives as an empty message, cover both ends of
  // the size range.
  const std::string large(3 << 20, 'x');
  const std::string large_path = dir.write("large", large).string();
  const std::string small_path = dir.write("small", "\x08\x03").string();
  const std::string empty_path = dir.write("empty", "").string();
  Answer answer;
  answer.messages = {"\x08\x01"};
  answer.message_files = {large_path, small_path, empty_path};
  std::unique_ptr<FakeServer> server =
      FakeServer::start(Scenario().add(kQueryMethod, answer).add(kQueryMethod, answer));
  ASSERT_NE(server, nullptr);
  for (int i = 0; i < 2; ++i) {
    Played played = call(*server, kQueryMethod);
    EXPECT_TRUE(played.status.ok()) << played.status.error_message();
    EXPECT_EQ(played.messages, (std::vector<std::string>{"\x08\x01", large, "\x08\x03", ""}));
  }
}

TEST(FakeServerTest, AMessageFileGoneBeforeItIsSentFailsTheCall) {
  testing::TempDir dir;
  const std::string path = dir.write("answer", "\x08\x03").string();
  Answer answer;
  answer.messages = {"\x08\x01"};
  answer.message_files = {path};
  std::unique_ptr<FakeServer> server = FakeServer::start(Scenario().add(kQueryMethod, answer));
  ASSERT_NE(server, nullptr);
  // The answer keeps only the path, so the removal after start is seen only when the call comes to
  // send the file.
  std::filesystem::remove(path);
  Played played = call(*server, kQueryMethod);
  EXPECT_EQ(played.messages, (std::vector<std::string>{"\x08\x01"}));
  EXPECT_EQ(played.status.error_code(), grpc::StatusCode::INTERNAL);
  EXPECT_EQ(played.status.error_message(), "fake server: cannot read " + path);
}

}  // namespace
}  // namespace velmoran::fake
