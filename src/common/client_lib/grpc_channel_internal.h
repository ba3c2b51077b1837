// The grpc++ side of GrpcChannel, shared by the channel and the call routine only.
#pragma once

#include <grpcpp/channel.h>
#include <grpcpp/support/channel_arguments.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/client_lib/grpc_channel.h"

namespace velmoran {

// gRPC's own defaults of the connection attempt.
inline constexpr std::uint32_t kGrpcMinConnectTimeoutSeconds = 20;
inline constexpr std::uint32_t kGrpcMaxReconnectBackoffSeconds = 120;

// The settings of every channel, for a connection attempt of `connect_timeout_seconds`.
grpc::ChannelArguments channel_arguments(std::uint32_t connect_timeout_seconds);

struct GrpcChannel::Impl {
  std::string target;
  std::shared_ptr<grpc::Channel> channel;
};

}  // namespace velmoran
