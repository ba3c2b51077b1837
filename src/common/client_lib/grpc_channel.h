// The one gRPC channel of a login: plain HTTP/2 to one endpoint, connected on demand.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// How long gRPC is given past its own bound before it is taken to be stuck (below).
inline constexpr std::chrono::seconds kGrpcStuckAfter{5};

// The connection of one login. Every call of the session goes through it; it closes when
// dropped. Move-only: a session never copies its channel.
//
// gRPC counts a thread of its own before it starts it and waits for every thread it counted;
// one that could not start (under an address-space limit) makes such a wait endless. The
// connection's wait is ended by gRPC's timer thread, and dropping the process's last channel
// waits for all of its threads; so both run on a thread of ours, waited for at most
// kGrpcStuckAfter past their own bound, after which that thread is left to the process's end.
// A channel left so may still hold gRPC's start-up lock, on which a channel opened after it
// would wait for ever. None is by the order of the callers' calls, which this class does not
// check: the shell opens the channel of a new login before it drops the one it has, and a run
// opens no channel after it has dropped its last.
class GrpcChannel {
 public:
  // Creates the channel to `host` and `port` without connecting. `host` is written as in
  // the authority of a URI (an IPv6 literal keeps its brackets). The channel has no proxy,
  // no retries, no service-config lookup and identity encoding only; gRPC's own logging is
  // silenced. A connection attempt may last as long as `connect_timeout_seconds`, also beyond
  // gRPC's own 20 s. It receives no Query answer larger than a batch may hold, nor, under an
  // address-space limit, than a third of what the limit leaves past a reserve for the threads
  // the connection starts (gRPC's buffer of it, its copy and its batch share that room), and
  // no Login or Logout answer larger than 16 MiB (receive_bounds); the bounds are found as it
  // opens.
  static GrpcChannel open(std::string_view host, std::uint16_t port,
                          std::uint32_t connect_timeout_seconds = 0);

  struct Impl;
  // For the channel's own files, which make an Impl (GrpcChannel::open).
  explicit GrpcChannel(std::unique_ptr<Impl> impl);

  GrpcChannel(GrpcChannel&&) noexcept;
  // Drops the channel held before, as the destructor does.
  GrpcChannel& operator=(GrpcChannel&&) noexcept;
  // Drops the channel on a thread of its own, waited for at most kGrpcStuckAfter; where no
  // thread starts, the channel is left to the process's end.
  ~GrpcChannel();

  // Opens the connection now and waits until it is ready, at most `timeout_seconds`
  // (0 waits not at all). Fails with GrpcTransportError "gRPC error: transport error" when
  // it failed or was not ready in time, and with MemoryQuotaExceeded "not enough memory to
  // start a thread for the connection" when the wait finds no thread to run on.
  Result<void> connect(std::uint32_t timeout_seconds);

  // False when the connection has failed or the channel is shut down, so that a call
  // must not be sent.
  bool ready_for_call() const;

  // The target handed to gRPC, e.g. "dns:///127.0.0.1:80".
  const std::string& target() const;

  Impl& impl() { return *impl_; }  // for the call routine only

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmoran
