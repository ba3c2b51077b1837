// Raw TCP peers on 127.0.0.1 for the network faults that a gRPC server cannot script: a
// listener that answers nothing or bytes that are not HTTP/2, and a proxy in front of the
// fake server that breaks the connection when the client opens a given call.
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>

namespace velmoran::e2e {

// What a peer does.
enum class PeerFault {
  Silent,           // accepts and never sends a byte
  NotHttp2,         // accepts and answers with an HTTP/1.1 response
  CloseConnection,  // at the call: closes both sides and stops listening, as a dying server
  ResetStream,      // at the call: resets its stream (INTERNAL_ERROR) and forwards the rest
  GarbageInStream,  // at the call: sends the client bytes that are not HTTP/2, then closes
};

class FaultPeer {
 public:
  // A peer of the first two kinds: `upstream_port` and `fault_at_call` are unused. A proxy
  // forwards its one connection to 127.0.0.1:`upstream_port` until the client opens its call
  // number `fault_at_call` (the login is call 1), which never reaches the upstream server.
  FaultPeer(PeerFault fault, int upstream_port = 0, int fault_at_call = 0);
  ~FaultPeer();
  FaultPeer(const FaultPeer&) = delete;
  FaultPeer& operator=(const FaultPeer&) = delete;

  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
  // Whether a client has connected within `limit`.
  bool wait_for_client(std::chrono::milliseconds limit) {
    return accepted_.wait_for(limit) == std::future_status::ready;
  }

 private:
  void serve();
  void proxy(int client);

  PeerFault fault_;
  int upstream_port_;
  int fault_at_call_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};  // a pipe: a byte on it ends the peer
  std::uint16_t port_ = 0;
  std::promise<void> accepting_;
  std::shared_future<void> accepted_ = accepting_.get_future().share();
  std::thread thread_;
};

}  // namespace velmoran::e2e
