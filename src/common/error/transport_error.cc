/*
 * Maps each transport failure kind to its fixed one-line text.
 */
#include "common/error/transport_error.h"

namespace velmoran {

std::string_view transport_error_text(TransportErrorKind kind) {
  switch (kind) {
    case TransportErrorKind::Transport:
      return "transport error";
    case TransportErrorKind::InvalidUri:
      return "invalid URI";
    case TransportErrorKind::InvalidUserAgent:
      return "user agent is not a valid header value";
  }
  // Reached only by a value outside the enumerators.
  return "transport error";
}

}  // namespace velmoran
