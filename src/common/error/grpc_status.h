// A gRPC status as the client meets it, without the gRPC library: this layer stays free of
// the transport so that every layer above can name a status.
#pragma once

#include <string>

namespace velmoran {

// The status codes of the gRPC standard that the conversions treat apart.
inline constexpr int kGrpcStatusOk = 0;
inline constexpr int kGrpcStatusUnknown = 2;

struct GrpcStatus {
  int code = kGrpcStatusOk;  // 0 to 16
  std::string message;
};

}  // namespace velmoran
