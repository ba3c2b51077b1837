// A failure of the HTTP/2 transport below the gRPC calls, such as a connection that cannot
// be opened.
#pragma once

#include <string>
#include <string_view>

namespace velmoran {

enum class TransportErrorKind {
  Transport,         // the connection failed or could not be opened
  InvalidUri,        // the endpoint is no valid URI
  InvalidUserAgent,  // the user agent is no valid header value
};

struct TransportError {
  TransportErrorKind kind = TransportErrorKind::Transport;
  std::string cause;  // the underlying failure, when known; kept for diagnostics only
};

// The one-line text of the failure kind ("transport error", ...); it never names the cause.
std::string_view transport_error_text(TransportErrorKind kind);

}  // namespace velmoran
