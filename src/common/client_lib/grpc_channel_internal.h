// The grpc++ side of GrpcChannel, shared by the channel and the call routine only.
#pragma once

#include <grpcpp/channel.h>

#include <memory>
#include <string>

#include "common/client_lib/grpc_channel.h"

namespace velmoran {

struct GrpcChannel::Impl {
  std::string target;
  std::shared_ptr<grpc::Channel> channel;
};

}  // namespace velmoran
