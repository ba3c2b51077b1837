// A scripted query.QueryService on loopback for tests and demos: it answers each rpc from
// its scenario and records every request it receives.
#pragma once

#include <grpc/compression.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmoran::fake {

inline constexpr const char* kLoginMethod = "/query.QueryService/Login";
inline constexpr const char* kQueryMethod = "/query.QueryService/Query";
inline constexpr const char* kLogoutMethod = "/query.QueryService/Logout";

// One answer to one call.
struct Answer {
  // Raw message bodies (protobuf bytes, not framed), sent in order; they need not decode.
  std::vector<std::string> messages;
  // Files whose bytes are sent after `messages`, one message each. Each is mapped as it is
  // sent, not held by the scenario: an answer of gigabytes costs the server nothing before
  // then, and one file serves every repeat of its answer.
  std::vector<std::string> message_files;
  // Status sent in the trailers (0 = OK).
  int status_code = 0;
  std::string status_message;
  // Metadata added to the trailers.
  std::vector<std::pair<std::string, std::string>> trailers;
  // Sends headers and status together, without messages (a trailers-only answer).
  bool trailers_only = false;
  // Waited before anything is sent.
  std::chrono::milliseconds delay{0};
  // The message encoding announced in grpc-encoding ("gzip", "deflate"); empty: none.
  std::string compression;
};

// Per rpc method (e.g. kQueryMethod), the answers to its calls in order. A call after the
// last answer of its method, or of an unknown method, fails with status 12 (Unimplemented).
struct Scenario {
  std::map<std::string, std::vector<Answer>> answers;

  Scenario& add(const std::string& method, Answer answer);
};

// One request as received.
struct Request {
  std::string method;
  std::string body;  // the message bytes, without the 5-byte frame header
  std::vector<std::pair<std::string, std::string>> metadata;  // as received, sorted by key
  std::string peer = {};  // the client's address, e.g. "ipv4:127.0.0.1:40000": one per connection
};

// A message answer: the one message with status 0.
Answer reply(std::string message);
// A status answer without a message.
Answer status(int code, std::string message);

// The algorithm of an Answer's `compression` name; nothing for an empty or unknown name.
std::optional<grpc_compression_algorithm> compression_algorithm(const std::string& name);

// Called on a server thread for every request as it arrives.
using RequestObserver = std::function<void(const Request&)>;

class FakeServer {
 public:
  // Listens on 127.0.0.1 on a free port. Null when the server cannot start.
  static std::unique_ptr<FakeServer> start(Scenario scenario, RequestObserver observer = {});
  ~FakeServer();

  int port() const;
  // "127.0.0.1:PORT", for the client's endpoint.
  std::string endpoint() const;

  // The requests received so far, in arrival order.
  std::vector<Request> requests() const;
  // Plays `scenario` from here on, from the first answer of each method, for a test that runs
  // the client many times in one process; the requests received so far stay.
  void replay(Scenario scenario);
  // Stops listening and cancels calls still waiting in a delay.
  void shutdown();

  struct Impl;

 private:
  explicit FakeServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// "0a 04" or "0a04" → the bytes; spaces and line ends between pairs are ignored.
std::string bytes_from_hex(const std::string& hex);
// The bytes as lower-case pairs separated by single spaces.
std::string hex_from_bytes(const std::string& bytes);

}  // namespace velmoran::fake
