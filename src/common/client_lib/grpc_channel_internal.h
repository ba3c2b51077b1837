// The grpc++ side of GrpcChannel, shared by the channel and the call routine only.
#pragma once

#include <grpcpp/channel.h>
#include <grpcpp/resource_quota.h>
#include <grpcpp/support/channel_arguments.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/client_lib/grpc_channel.h"

namespace velmoran {

// gRPC's own defaults of the connection attempt.
inline constexpr std::uint32_t kGrpcMinConnectTimeoutSeconds = 20;
inline constexpr std::uint32_t kGrpcMaxReconnectBackoffSeconds = 120;

// What the process may still map, as far as its address-space limit (RLIMIT_AS) and what it
// maps now tell; nothing where it has no such limit.
std::optional<std::size_t> address_space_left();

// What the process maps after its channel is opened and before an answer arrives: gRPC's
// threads and their stacks, the table's and the printer's first blocks.
inline constexpr std::size_t kAddressSpaceReserve = std::size_t{96} << 20;

// What an answer of one byte maps at its most: gRPC's buffer of it, which stays mapped once
// freed (the allocator keeps it), the call's joined copy, and what the batch makes of it.
inline constexpr std::size_t kAddressSpacePerAnswerByte = 3;

// What gRPC's quota grants a connection beyond the largest message: its frames and headers.
inline constexpr std::size_t kReceiveQuotaSlack = std::size_t{64} << 20;

// The largest answer message a channel receives: what a batch may hold, as far as gRPC's int
// reaches, and less where the address space left, less a reserve for what the process maps
// after the channel is opened, would not hold what such an answer maps.
int receive_bound(std::optional<std::size_t> address_space_left);

// The settings of every channel, for a connection attempt of `connect_timeout_seconds`. A
// memory quota they name is made into `quota`, which is to outlive the channel.
grpc::ChannelArguments channel_arguments(std::uint32_t connect_timeout_seconds,
                                         std::optional<grpc::ResourceQuota>& quota);

struct GrpcChannel::Impl {
  // Ended after the channel, with it: the end of gRPC's last object of the process shuts gRPC
  // down, which waits for gRPC's threads, and a lost one would hold the login for ever; the
  // channel's drop waits on a thread of its own, for at most its bound.
  std::optional<grpc::ResourceQuota> quota;
  std::string target;
  std::shared_ptr<grpc::Channel> channel;
};

}  // namespace velmoran
