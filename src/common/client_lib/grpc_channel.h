// The one gRPC channel of a login: plain HTTP/2 to one endpoint, connected on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmoran {

// The connection of one login. Every call of the session goes through it; it closes when
// dropped. Move-only: a session never copies its channel.
class GrpcChannel {
 public:
  // Creates the channel to `host` and `port` without connecting. `host` is written as in
  // the authority of a URI (an IPv6 literal keeps its brackets). The channel has no proxy,
  // no retries, no service-config lookup, no receive size limit and identity encoding
  // only; gRPC's own logging is silenced. A connection attempt may last as long as
  // `connect_timeout_seconds`, also beyond gRPC's own 20 s.
  static GrpcChannel open(std::string_view host, std::uint16_t port,
                          std::uint32_t connect_timeout_seconds = 0);

  GrpcChannel(GrpcChannel&&) noexcept;
  GrpcChannel& operator=(GrpcChannel&&) noexcept;
  ~GrpcChannel();

  // Opens the connection now and waits until it is ready, at most `timeout_seconds`
  // (0 waits not at all). False when it failed or was not ready in time.
  bool connect(std::uint32_t timeout_seconds);

  // False when the connection has failed or the channel is shut down, so that a call
  // must not be sent.
  bool ready_for_call() const;

  // The target handed to gRPC, e.g. "dns:///127.0.0.1:80".
  const std::string& target() const;

  struct Impl;
  Impl& impl() { return *impl_; }  // for the call routine only

 private:
  explicit GrpcChannel(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmoran
