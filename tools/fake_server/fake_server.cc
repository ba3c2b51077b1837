/*
 * Runs a generic callback gRPC service on loopback that answers every method from a scripted
 * Scenario. Each call gets a CallReactor. It reads the one request, takes the method's next answer
 * and records the request through Impl under the mutex, then sends trailers, compression, headers,
 * each message and each mapped file in turn, and the status last. Delayed answers are played from
 * threads kept in Impl::delayed, which shutdown wakes through the condition variable and then
 * joins. The hex helpers convert between raw bytes and the text form used by scenario files and
 * request records.
 */
#include "fake_server/fake_server.h"

#include <fcntl.h>
#include <grpc/compression.h>
#include <grpc/support/log.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace velmoran::fake {
namespace {

// Installed as gRPC's log function in start, so the library's own log lines stay out of test and
// program output.
void discard_grpc_log(gpr_log_func_args*) {}

// Flattens a buffer of any number of slices into one string; a buffer that cannot be dumped gives
// an empty string, the same as an empty request.
std::string to_string(const grpc::ByteBuffer& buffer) {
  std::vector<grpc::Slice> slices;
  std::string bytes;
  if (!buffer.Dump(&slices).ok()) return bytes;
  for (const grpc::Slice& slice : slices)
    bytes.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  return bytes;
}

grpc::ByteBuffer to_byte_buffer(const std::string& bytes) {
  grpc::Slice slice(bytes);
  return grpc::ByteBuffer(&slice, 1);
}

// The bytes of the file at `path` as one message over its mapping, which gRPC unmaps when it
// is done with it; nothing when the file cannot be mapped.
std::optional<grpc::ByteBuffer> mapped_file(const std::string& path) {
  // The descriptor is closed right after mmap because the mapping stays valid without it.
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  struct stat status {};
  const bool sized = fstat(file, &status) == 0;
  const auto size = static_cast<std::size_t>(status.st_size);
  // mmap is tried only for a non-empty file, since a zero-length mapping fails; an empty file
  // becomes one empty message below.
  void* mapping = sized && size > 0
                      ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0)
                      : MAP_FAILED;
  close(file);
  if (!sized) return std::nullopt;
  if (size == 0) return to_byte_buffer(std::string());
  if (mapping == MAP_FAILED) return std::nullopt;
  // The slice borrows the mapping, and its deleter unmaps it once gRPC drops its last reference,
  // so each send maps the file afresh.
  grpc::Slice slice(mapping, size, [](void* bytes, std::size_t length) { munmap(bytes, length); });
  return grpc::ByteBuffer(&slice, 1);
}

// The integer is cast straight to gRPC's enum, so 12 becomes UNIMPLEMENTED; the scenario parser
// limits codes to 0 to 16.
grpc::Status to_grpc_status(const Answer& answer) {
  return grpc::Status(static_cast<grpc::StatusCode>(answer.status_code), answer.status_message);
}

}  // namespace

// The parser reads the name in place for the length of the call, so a static-buffer slice over the
// string is enough; an empty name means none and is not parsed.
std::optional<grpc_compression_algorithm> compression_algorithm(const std::string& name) {
  grpc_compression_algorithm algorithm;
  if (name.empty() || !grpc_compression_algorithm_parse(
                          grpc_slice_from_static_buffer(name.data(), name.size()), &algorithm))
    return std::nullopt;
  return algorithm;
}

// Appends to the method's list, so adding one method twice gives its first and second calls their
// own answers; returns the scenario for chaining.
Scenario& Scenario::add(const std::string& method, Answer answer) {
  answers[method].push_back(std::move(answer));
  return *this;
}

Answer reply(std::string message) {
  Answer answer;
  answer.messages.push_back(std::move(message));
  return answer;
}

Answer status(int code, std::string message) {
  Answer answer;
  answer.status_code = code;
  answer.status_message = std::move(message);
  return answer;
}

class CallReactor;

// Shared state of one server: the script and per-method cursors, the recorded requests and the
// stop flag, all guarded by mutex and reached by every reactor by reference.
struct FakeServer::Impl : grpc::CallbackGenericService {
  Impl(Scenario script, RequestObserver watcher)
      : scenario(std::move(script)), observer(std::move(watcher)) {}

  grpc::ServerGenericBidiReactor* CreateReactor(
      grpc::GenericCallbackServerContext* context) override;

  // The answer to the next call of `method`, recording its request.
  Answer take_answer(Request request) {
    std::lock_guard lock(mutex);
    std::vector<Answer>& answers = scenario.answers[request.method];
    std::size_t& next = next_answer[request.method];
    // The answer is copied, so the script keeps it. With two Query answers, the first call gets
    // index 0, the second index 1 and a third status 12; operator[] gives an unknown method an
    // empty list, which leads to the same status.
    Answer answer = next < answers.size()
                        ? answers[next++]
                        : status(12, "fake server: no answer left for " + request.method);
    // The observer runs under the mutex, so its calls never overlap and follow the order of
    // requests.
    if (observer) observer(request);
    requests.push_back(std::move(request));
    return answer;
  }

  // Waits out a delay; false when the server stops first.
  bool wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex);
    // wait_for returns the predicate's value, so a full delay without a stop gives true.
    return !stop_requested.wait_for(lock, delay, [this] { return stopping; });
  }

  // Emplacing the job starts a new thread that runs it; shutdown joins every such thread.
  void run_later(std::function<void()> job) {
    std::lock_guard lock(mutex);
    delayed.emplace_back(std::move(job));
  }

  Scenario scenario;
  RequestObserver observer;
  std::map<std::string, std::size_t> next_answer;
  std::vector<Request> requests;
  mutable std::mutex mutex;
  std::condition_variable stop_requested;
  bool stopping = false;
  std::vector<std::thread> delayed;
  std::unique_ptr<grpc::Server> server;
  int port = 0;
};

// One call: reads the request, then plays its answer.
class CallReactor : public grpc::ServerGenericBidiReactor {
 public:
  // Reading starts at once, because each call carries exactly one request and everything else is
  // driven from OnReadDone.
  CallReactor(FakeServer::Impl& server, grpc::GenericCallbackServerContext* context)
      : server_(server), context_(context) {
    StartRead(&request_);
  }

  void OnReadDone(bool ok) override {
    // A failed read, as when the client half-closes without a message, is recorded with an empty
    // body.
    Request request{
        context_->method(), ok ? to_string(request_) : std::string(), {}, context_->peer()};
    for (const auto& [key, value] : context_->client_metadata())
      request.metadata.emplace_back(std::string(key.data(), key.size()),
                                    std::string(value.data(), value.size()));
    answer_ = server_.take_answer(std::move(request));
    // Without a delay the answer plays on the gRPC thread; otherwise a separate thread waits, so
    // the wait holds up no other call, and a stop during it ends the call as CANCELLED.
    if (answer_.delay.count() == 0) return play();
    server_.run_later([this] {
      if (server_.wait(answer_.delay)) return play();
      Finish(grpc::Status(grpc::StatusCode::CANCELLED, "fake server stopped"));
    });
  }

  void OnWriteDone(bool ok) override {
    // A failed write means the client has gone, so the remaining messages are dropped.
    if (!ok) return Finish(grpc::Status::CANCELLED);
    write_next();
  }

  // The reactor is created with new in CreateReactor and owns itself; OnDone is gRPC's last
  // callback for the call.
  void OnDone() override { delete this; }

 private:
  void play() {
    for (const auto& [key, value] : answer_.trailers) context_->AddTrailingMetadata(key, value);
    // Compression must be chosen before the headers go out; trailers added here travel with
    // whichever Finish ends the call.
    if (std::optional<grpc_compression_algorithm> algorithm =
            compression_algorithm(answer_.compression))
      context_->set_compression_algorithm(*algorithm);
    // Finishing without initial metadata or messages makes gRPC send headers and status in one
    // response.
    if (answer_.trailers_only) return Finish(to_grpc_status(answer_));
    StartSendInitialMetadata();
    write_next();
  }

  // Sends one message per pass and is re-entered from OnWriteDone: first the inline messages, then
  // the files, then the answer's status. outgoing_ is a member because the buffer must outlive
  // StartWrite.
  void write_next() {
    if (next_message_ < answer_.messages.size()) {
      outgoing_ = to_byte_buffer(answer_.messages[next_message_++]);
    } else if (next_file_ < answer_.message_files.size()) {
      const std::string& path = answer_.message_files[next_file_++];
      std::optional<grpc::ByteBuffer> file = mapped_file(path);
      if (!file) {
        // Messages already written stay delivered; the call then ends with INTERNAL naming the
        // path.
        return Finish(grpc::Status(grpc::StatusCode::INTERNAL, "fake server: cannot read " + path));
      }
      outgoing_ = *file;
    } else {
      return Finish(to_grpc_status(answer_));
    }
    StartWrite(&outgoing_);
  }

  FakeServer::Impl& server_;
  grpc::GenericCallbackServerContext* context_;
  grpc::ByteBuffer request_;
  grpc::ByteBuffer outgoing_;
  Answer answer_;
  std::size_t next_message_ = 0;
  std::size_t next_file_ = 0;
};

grpc::ServerGenericBidiReactor* FakeServer::Impl::CreateReactor(
    grpc::GenericCallbackServerContext* context) {
  return new CallReactor(*this, context);
}

// Port 0 makes the system pick a free port, which BuildAndStart writes into impl->port; a port
// still 0 means binding failed, and start returns null.
std::unique_ptr<FakeServer> FakeServer::start(Scenario scenario, RequestObserver observer) {
  gpr_set_log_function(discard_grpc_log);
  auto impl = std::make_unique<Impl>(std::move(scenario), std::move(observer));
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &impl->port);
  builder.RegisterCallbackGenericService(impl.get());
  // -1 removes the receive size limit, so large requests are accepted.
  builder.SetMaxReceiveMessageSize(-1);
  // Two servers of parallel tests must never share a port.
  builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
  impl->server = builder.BuildAndStart();
  if (!impl->server || impl->port == 0) return nullptr;
  return std::unique_ptr<FakeServer>(new FakeServer(std::move(impl)));
}

FakeServer::FakeServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FakeServer::~FakeServer() { shutdown(); }

int FakeServer::port() const { return impl_->port; }

std::string FakeServer::endpoint() const { return "127.0.0.1:" + std::to_string(impl_->port); }

std::vector<Request> FakeServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

// Swaps the script and rewinds the cursors under the same lock take_answer holds, so each call
// picks its answer wholly from the old script or wholly from the new one.
void FakeServer::replay(Scenario scenario) {
  std::lock_guard lock(impl_->mutex);
  impl_->scenario = std::move(scenario);
  impl_->next_answer.clear();
}

// Repeat calls return at once through stopping, so the destructor after an explicit shutdown does
// nothing. Delayed threads are woken first to end their calls, Shutdown with a deadline of now
// cancels calls in flight, Wait lets them finish, and the threads are then joined.
void FakeServer::shutdown() {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) return;
    impl_->stopping = true;
  }
  impl_->stop_requested.notify_all();
  impl_->server->Shutdown(std::chrono::system_clock::now());
  impl_->server->Wait();
  for (std::thread& thread : impl_->delayed) thread.join();
}

// Digits pair up high then low, and whitespace may fall only between pairs: "0a04" gives bytes
// 0x0a and 0x04, "0 a" throws for an odd count, and an empty string gives no bytes.
std::string bytes_from_hex(const std::string& hex) {
  std::string bytes;
  int high = -1;
  for (char c : hex) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      if (high >= 0) throw std::invalid_argument("odd hex digit count: " + hex);
      continue;
    }
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) throw std::invalid_argument("not a hex digit in: " + hex);
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd hex digit count: " + hex);
  return bytes;
}

// Each byte becomes two lower-case digits, its high and low nibble, with pairs joined by single
// spaces: bytes 0x08, 0x01 give "08 01".
std::string hex_from_bytes(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!hex.empty()) hex.push_back(' ');
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

}  // namespace velmoran::fake
