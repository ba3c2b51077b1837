#include "common/client_lib/grpc_call.h"

#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/slice.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/client_lib/grpc_channel_internal.h"
#include "common/error/transport_error.h"
#include "common/memory/batch_budget.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

// Drives one call on a completion queue of its own: each step starts one operation and
// waits for it, so the call is synchronous for its caller. gRPC cannot survive an allocation
// refused inside it, so each step, and the call's making and ending, is one of the library's
// (LibraryAllocations); the caller makes and drops it within one as well.
class CallSteps {
 public:
  explicit CallSteps(std::shared_ptr<grpc::Channel> channel) : stub_(std::move(channel)) {
    // The request's headers leave with its body, in one write instead of two.
    context_.set_initial_metadata_corked(true);
  }
  ~CallSteps() {
    const LibraryAllocations library;
    queue_.Shutdown();
    void* tag;
    bool ok;
    while (queue_.Next(&tag, &ok)) {
    }
  }

  bool start(std::string_view path) {
    const LibraryAllocations library;
    stream_ = stub_.PrepareCall(&context_, std::string(path), &queue_);
    if (!stream_) return false;
    // Corked headers start no operation of their own: nothing to wait for.
    stream_->StartCall(this);
    return true;
  }
  // The request is sent while the first answer is already asked for: one wait less per call.
  bool write_last_and_read(std::string_view body, grpc::ByteBuffer& message) {
    const LibraryAllocations library;
    grpc::Slice slice(body.data(), body.size());
    const grpc::ByteBuffer request(&slice, 1);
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
    const LibraryAllocations library;
    stream_->Read(&message, this);
    return wait();
  }
  grpc::Status finish() {
    const LibraryAllocations library;
    grpc::Status status;
    if (!stream_) return grpc::Status(grpc::StatusCode::INTERNAL, "call could not be created");
    stream_->Finish(&status, this);
    wait();
    return status;
  }
  void cancel() {
    const LibraryAllocations library;
    context_.TryCancel();
  }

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

// The call's gRPC objects, made and dropped as the library's steps.
class LibraryCall {
 public:
  explicit LibraryCall(std::shared_ptr<grpc::Channel> channel) {
    const LibraryAllocations library;
    steps_ = std::make_unique<CallSteps>(std::move(channel));
  }
  ~LibraryCall() {
    const LibraryAllocations library;
    steps_.reset();
  }
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;

  CallSteps& operator*() { return *steps_; }
  CallSteps* operator->() { return steps_.get(); }

 private:
  std::unique_ptr<CallSteps> steps_;
};

// A message's slices, referred to apart from its buffer, and let go with it.
struct MessageSlices {
  explicit MessageSlices(grpc::ByteBuffer& message) : buffer(message) {
    const LibraryAllocations library;
    if (!buffer.Dump(&slices).ok()) slices.clear();
  }
  ~MessageSlices() {
    const LibraryAllocations library;
    slices.clear();
    buffer.Clear();
  }
  MessageSlices(const MessageSlices&) = delete;
  MessageSlices& operator=(const MessageSlices&) = delete;

  grpc::ByteBuffer& buffer;
  std::vector<grpc::Slice> slices;
};

// The bytes of a message, joined (or copied from its one slice) into a string of ours, which
// the batch's budget may refuse; gRPC's buffer of it is let go at once, so that the answer is
// held once while it is decoded.
std::string taken_message(grpc::ByteBuffer& buffer) {
  const MessageSlices message(buffer);
  std::size_t size = 0;
  for (const grpc::Slice& slice : message.slices) size += slice.size();
  std::string bytes;
  bytes.reserve(size);
  for (const grpc::Slice& slice : message.slices)
    bytes.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  return bytes;
}

// A message handed to the sink. Where our steps run out of memory, the call is cancelled and
// finished before the failure goes on to the batch's guard: no operation of it stays pending.
std::optional<std::string> handed_over(grpc::ByteBuffer& message, const GrpcMessageSink& sink,
                                       CallSteps& call) {
  try {
    return sink(taken_message(message));
  } catch (...) {
    call.cancel();
    (void)call.finish();
    throw;
  }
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
  LibraryCall call(channel.impl().channel);
  bool any_message = false;
  std::optional<std::string> decode_failure;
  // A failed step is explained by the status that finish() collects.
  grpc::ByteBuffer message;
  if (call->start(path) && call->write_last_and_read(body, message)) {
    do {
      any_message = true;
      decode_failure = handed_over(message, sink, *call);
      if (decode_failure) {
        call->cancel();
        break;
      }
    } while (call->read(message));
  }
  grpc::Status status = call->finish();
  if (decode_failure) return fail(GrpcStatus{kGrpcStatusInternal, std::move(*decode_failure)});
  if (!status.ok()) return fail(status_of(status));
  if (!any_message) return fail(GrpcStatus{kGrpcStatusInternal, "Missing response message."});
  return {};
}

}  // namespace velmoran
