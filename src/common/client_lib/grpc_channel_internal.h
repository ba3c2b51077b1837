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
#include <string_view>

#include "common/client_lib/grpc_channel.h"

namespace velmoran {

// gRPC's own defaults of the connection attempt.
inline constexpr std::uint32_t kGrpcMinConnectTimeoutSeconds = 20;
inline constexpr std::uint32_t kGrpcMaxReconnectBackoffSeconds = 120;

// What the process may still map, as far as its address-space limit (RLIMIT_AS) and what it
// maps now tell; nothing where it has no such limit.
std::optional<std::size_t> address_space_left();

// The threads whose stacks the process maps once its channel connects, beside those of gRPC's
// event engine (one per core, at least 2 and at most 32): gRPC's executor, its resolver's
// executor, its timer manager and a timer thread, and the client's own thread that waits for
// the connection. glibc keeps that thread's stack once it ends, and gRPC's second timer
// thread, which starts as a large answer arrives, takes it over. Measured on 8 cores: 13
// stacks beside the main thread's at the first answer, and no more under a large one.
inline constexpr std::size_t kThreadsBesideTheCores = 5;

// What the process maps after its channel is opened beside those stacks: gRPC's and the
// connection's share of the heap beyond the quota, and the stacks' guard pages. Measured on 8
// cores: 388 KiB at the first answer, 4.1 MiB as a large answer is stopped at its quota.
inline constexpr std::size_t kReserveBesideStacks = std::size_t{6} << 20;

// What the process maps after its channel is opened and before an answer arrives, whatever
// the answer: those stacks and what lies beside them, for `cores` as gRPC counts them. 110 MiB
// on 8 cores, where 104.4 MiB were measured at the first answer.
std::size_t address_space_reserve(std::size_t cores);

// What answers may map where the address space is limited: what it leaves past the reserve.
// Nothing where there is no limit.
std::optional<std::size_t> room_for_answers(std::optional<std::size_t> address_space_left,
                                            std::size_t reserve);

// What an answer of one byte maps at its most: gRPC's buffer of it, which stays mapped once
// freed (the allocator keeps it), the call's copy, and what the batch makes of it.
inline constexpr std::size_t kAddressSpacePerAnswerByte = 3;

// What gRPC's quota grants a call beyond the largest message it takes: the frames' headers, a
// read buffer not yet filled and what the quota lends ahead (measured up to 8 MiB beyond a
// message near the quota, as the reads fall), so that an answer at the bound reaches the
// bound's own check. Where the address space is limited, a thirty-second of the room and never
// more (13 MiB under 600,000 KiB), so that the bound keeps most of the room: an answer within
// a few MiB of that bound may then be stopped by the quota instead ("Buffers full").
inline constexpr std::size_t kReceiveQuotaSlack = std::size_t{64} << 20;
inline constexpr std::size_t kRoomPerSlackByte = 32;

// The least quota a connection is given, what it takes to connect and to receive a few bytes:
// given 16 KiB, gRPC did not connect at all; given 64 KiB, it did.
inline constexpr std::size_t kConnectionQuota = std::size_t{256} << 10;

// The largest answer of a Login or a Logout. Each keeps a few integers, and what else it holds
// (a graph's name, the list of compute nodes, a message) is checked and dropped; a valid one
// takes a few hundred bytes, a cluster's list of nodes some kilobytes. 16 MiB leaves room for a
// list a thousand times longer, while a larger answer, refused, has cost no more than that
// bound and the quota's slack.
inline constexpr int kReplyAnswerBytes = 16 << 20;

// The largest answer message of each call of a channel, and what gRPC's quota grants each.
struct ReceiveBounds {
  int query = 0;  // what a batch may hold, as far as gRPC's int reaches, and the room allows
  int reply = 0;  // Login's and Logout's, never more than a Query's
  std::size_t quota_slack = kReceiveQuotaSlack;
};

// The bounds under `room` (room_for_answers): under a limit, a Query's answer, the quota's
// slack, the copy of the answer and what its batch makes all fit in it.
ReceiveBounds receive_bounds(std::optional<std::size_t> room);

// The bounds of a channel opened now.
ReceiveBounds receive_bounds_now();

// The largest answer of the call of `path`, and the quota it is given.
int answer_bound(const ReceiveBounds& bounds, std::string_view path);
std::size_t call_quota(const ReceiveBounds& bounds, std::string_view path);

// The service configuration that holds the bound of each call: the channel's own bound is a
// Query's, and a Login's and a Logout's are set apart.
std::string bounds_service_config(const ReceiveBounds& bounds);

// The settings of every channel, for a connection attempt of `connect_timeout_seconds`, with
// `bounds`. The memory quota they name is made into `quota`, which is to outlive the channel.
grpc::ChannelArguments channel_arguments(std::uint32_t connect_timeout_seconds,
                                         const ReceiveBounds& bounds,
                                         std::optional<grpc::ResourceQuota>& quota);

struct GrpcChannel::Impl {
  // Ended after the channel, with it: the end of gRPC's last object of the process shuts gRPC
  // down, which waits for gRPC's threads, and a lost one would hold the login for ever; the
  // channel's drop waits on a thread of its own, for at most its bound. Resized before each
  // call to what that call's answer may take (call_quota): gRPC checks a message's bound only
  // once it is whole, so the quota is what stops one before.
  std::optional<grpc::ResourceQuota> quota;
  ReceiveBounds bounds;
  std::string target;
  std::shared_ptr<grpc::Channel> channel;
};

// The channel of GrpcChannel::open, with `bounds`.
std::unique_ptr<GrpcChannel::Impl> open_channel(std::string_view host, std::uint16_t port,
                                                std::uint32_t connect_timeout_seconds,
                                                const ReceiveBounds& bounds);

}  // namespace velmoran
