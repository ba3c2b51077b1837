#include "common/client_lib/grpc_call.h"

#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/slice.h>

#include <vector>

#include "common/client_lib/grpc_channel_internal.h"
#include "common/error/transport_error.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

// Drives one call on a completion queue of its own: each step starts one operation and
// waits for it, so the call is synchronous for its caller.
class CallSteps {
 public:
  explicit CallSteps(std::shared_ptr<grpc::Channel> channel) : stub_(std::move(channel)) {
    // The request's headers leave with its body, in one write instead of two.
    context_.set_initial_metadata_corked(true);
  }
  ~CallSteps() {
    queue_.Shutdown();
    void* tag;
    bool ok;
    while (queue_.Next(&tag, &ok)) {
    }
  }

  bool start(std::string_view path) {
    stream_ = stub_.PrepareCall(&context_, std::string(path), &queue_);
    if (!stream_) return false;
    // Corked headers start no operation of their own: nothing to wait for.
    stream_->StartCall(this);
    return true;
  }
  // The request is sent while the first answer is already asked for: one wait less per call.
  bool write_last_and_read(const grpc::ByteBuffer& request, grpc::ByteBuffer& message) {
    stream_->WriteLast(request, grpc::WriteOptions(), &write_tag_);
    stream_->Read(&message, &read_tag_);
    bool written = false;
    bool read = false;
    for (int step = 0; step < 2; ++step) {
      void* tag = nullptr;
      bool ok = false;
      if (!queue_.Next(&tag, &ok)) return false;
      (tag == &write_tag_ ? written : read) = ok;
    }
    return written && read;
  }
  bool read(grpc::ByteBuffer& message) {
    stream_->Read(&message, this);
    return wait();
  }
  grpc::Status finish() {
    grpc::Status status;
    if (!stream_) return grpc::Status(grpc::StatusCode::INTERNAL, "call could not be created");
    stream_->Finish(&status, this);
    wait();
    return status;
  }
  void cancel() { context_.TryCancel(); }

 private:
  bool wait() {
    void* tag;
    bool ok = false;
    return queue_.Next(&tag, &ok) && ok;
  }

  char write_tag_ = 0;
  char read_tag_ = 0;
  grpc::CompletionQueue queue_;
  grpc::ClientContext context_;
  grpc::GenericStub stub_;
  std::unique_ptr<grpc::GenericClientAsyncReaderWriter> stream_;
};

grpc::ByteBuffer to_byte_buffer(std::string_view body) {
  grpc::Slice slice(body.data(), body.size());
  return grpc::ByteBuffer(&slice, 1);
}

// The bytes of a message: a view of its slice when it arrived in one, which is the usual case
// for a result batch, or else its slices joined into `joined`.
std::string_view message_bytes(const grpc::ByteBuffer& buffer, grpc::Slice& single,
                               std::string& joined) {
  if (buffer.TrySingleSlice(&single).ok()) {
    return std::string_view(reinterpret_cast<const char*>(single.begin()), single.size());
  }
  joined.clear();
  std::vector<grpc::Slice> slices;
  if (!buffer.Dump(&slices).ok()) return joined;
  joined.reserve(buffer.Length());
  for (const grpc::Slice& slice : slices)
    joined.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  return joined;
}

// The server's status text may hold any bytes; from here on it is text.
GrpcStatus status_of(const grpc::Status& status) {
  return GrpcStatus{static_cast<int>(status.error_code()), utf8_lossy(status.error_message())};
}

}  // namespace

Result<void, GrpcStatus> grpc_call(GrpcChannel& channel, std::string_view path,
                                   std::string_view body, const GrpcMessageSink& sink) {
  if (!channel.ready_for_call())
    return fail(GrpcStatus{kGrpcStatusUnknown,
                           "Service was not ready: " +
                               std::string(transport_error_text(TransportErrorKind::Transport))});
  CallSteps call(channel.impl().channel);
  bool any_message = false;
  std::optional<std::string> decode_failure;
  // A failed step is explained by the status that finish() collects.
  grpc::ByteBuffer message;
  grpc::Slice single_slice;
  std::string joined;
  if (call.start(path) && call.write_last_and_read(to_byte_buffer(body), message)) {
    do {
      any_message = true;
      decode_failure = sink(message_bytes(message, single_slice, joined));
      if (decode_failure) {
        call.cancel();
        break;
      }
    } while (call.read(message));
  }
  grpc::Status status = call.finish();
  if (decode_failure) return fail(GrpcStatus{kGrpcStatusInternal, std::move(*decode_failure)});
  if (!status.ok()) return fail(status_of(status));
  if (!any_message) return fail(GrpcStatus{kGrpcStatusInternal, "Missing response message."});
  return {};
}

}  // namespace velmoran
