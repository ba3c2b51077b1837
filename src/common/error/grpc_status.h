// A gRPC status as the client meets it, without the gRPC library: this layer stays free of
// the transport so that every layer above can name a status.
#pragma once

#include <string>

namespace velmoran {

// The status codes of the gRPC standard that the client names: the conversions treat Unknown
// apart, and an answer that cannot be read ends the call as Internal.
inline constexpr int kGrpcStatusOk = 0;
inline constexpr int kGrpcStatusUnknown = 2;
inline constexpr int kGrpcStatusInternal = 13;

struct GrpcStatus {
  int code = kGrpcStatusOk;  // 0 to 16
  std::string message;
};

}  // namespace velmoran
