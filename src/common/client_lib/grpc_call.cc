#include "common/client_lib/grpc_call.h"

#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/proto_buffer_reader.h>
#include <grpcpp/support/slice.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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
  // A call left half done, as when a step of ours on a message ran out of memory, is ended the
  // way gRPC allows before its queue is shut down: cancelled, the tags of its operations taken,
  // and finished. A queue shut down under a call still running fails inside gRPC.
  ~CallSteps() {
    const LibraryAllocations library;
    if (stream_ && !finished_) {
      context_.TryCancel();
      (void)finish();
    }
    queue_.Shutdown();
    void* tag;
    bool ok;
    while (queue_.Next(&tag, &ok)) {
    }
  }
  CallSteps(const CallSteps&) = delete;
  CallSteps& operator=(const CallSteps&) = delete;

  bool start(std::string_view path) {
    const LibraryAllocations library;
    stream_ = stub_.PrepareCall(&context_, std::string(path), &queue_);
    if (!stream_) return false;
    // Corked headers start no operation of their own: nothing to wait for.
    stream_->StartCall(this);
    return true;
  }
  // The request is sent while the first answer is already asked for: one wait less per call.
  bool write_last_and_read(std::string_view body) {
    const LibraryAllocations library;
    grpc::Slice slice(body.data(), body.size());
    const grpc::ByteBuffer request(&slice, 1);
    stream_->WriteLast(request, grpc::WriteOptions(), &write_tag_);
    ++pending_;
    stream_->Read(&message_, &read_tag_);
    ++pending_;
    bool written = false;
    bool read = false;
    for (int step = 0; step < 2; ++step) {
      void* tag = nullptr;
      bool ok = false;
      if (!next(tag, ok)) return false;
      (tag == &write_tag_ ? written : read) = ok;
    }
    return written && read;
  }
  bool read() {
    const LibraryAllocations library;
    stream_->Read(&message_, this);
    ++pending_;
    return wait();
  }
  // Once no operation is pending: every step waits for its own, and a cancelled call gives
  // theirs back at once.
  grpc::Status finish() {
    const LibraryAllocations library;
    grpc::Status status;
    if (!stream_) return grpc::Status(grpc::StatusCode::INTERNAL, "call could not be created");
    while (pending_ > 0) (void)wait();
    stream_->Finish(&status, this);
    ++pending_;
    wait();
    finished_ = true;
    return status;
  }
  void cancel() {
    const LibraryAllocations library;
    context_.TryCancel();
  }
  // The message the last read received, until the next read.
  grpc::ByteBuffer& message() { return message_; }

 private:
  bool next(void*& tag, bool& ok) {
    if (!queue_.Next(&tag, &ok)) return false;
    --pending_;
    return true;
  }
  bool wait() {
    void* tag = nullptr;
    bool ok = false;
    return next(tag, ok) && ok;
  }

  char write_tag_ = 0;
  char read_tag_ = 0;
  // The operations started whose tags the queue has not given back.
  int pending_ = 0;
  bool finished_ = false;
  grpc::CompletionQueue queue_;
  grpc::ClientContext context_;
  grpc::GenericStub stub_;
  std::unique_ptr<grpc::GenericClientAsyncReaderWriter> stream_;
  grpc::ByteBuffer message_;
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

std::size_t message_length(grpc::ByteBuffer& message) {
  const LibraryAllocations library;
  return message.Length();
}

// Adds the message's slices to `bytes` as gRPC's reader hands them over. The reader is
// gRPC's; the appends stay within the room `bytes` was given for the whole message.
void append_slices(grpc::ByteBuffer& message, std::string& bytes) {
  const LibraryAllocations library;
  grpc::ProtoBufferReader reader(&message);
  const void* data = nullptr;
  int size = 0;
  while (reader.Next(&data, &size)) {
    bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  }
}

void let_go(grpc::ByteBuffer& message) {
  const LibraryAllocations library;
  message.Clear();
}

// The bytes of a message in a string of ours, sized once from the message's length, which the
// batch's budget may refuse; gRPC's buffer of it is let go at once, so that the answer is held
// once while it is decoded.
std::string taken_message(grpc::ByteBuffer& message) {
  std::string bytes;
  bytes.reserve(message_length(message));
  append_slices(message, bytes);
  let_go(message);
  return bytes;
}

// Before the call starts, the channel's quota is made what its answer may take.
void size_quota_for(GrpcChannel::Impl& channel, std::string_view path) {
  const LibraryAllocations library;
  channel.quota->Resize(call_quota(channel.bounds, path));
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
  size_quota_for(channel.impl(), path);
  // Where a step of ours runs out of memory (std::bad_alloc), the call is ended as it is
  // dropped, before the failure goes on to the batch's guard.
  LibraryCall call(channel.impl().channel);
  bool any_message = false;
  std::optional<std::string> decode_failure;
  // A failed step is explained by the status that finish() collects.
  if (call->start(path) && call->write_last_and_read(body)) {
    do {
      any_message = true;
      decode_failure = sink(taken_message(call->message()));
      if (decode_failure) {
        call->cancel();
        break;
      }
    } while (call->read());
  }
  grpc::Status status = call->finish();
  if (decode_failure) return fail(GrpcStatus{kGrpcStatusInternal, std::move(*decode_failure)});
  if (!status.ok()) return fail(status_of(status));
  if (!any_message) return fail(GrpcStatus{kGrpcStatusInternal, "Missing response message."});
  return {};
}

}  // namespace velmoran
