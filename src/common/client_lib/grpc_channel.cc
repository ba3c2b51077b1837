#include "common/client_lib/grpc_channel.h"

#include <grpc/compression.h>
#include <grpc/support/log.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/resource_quota.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/client_lib/grpc_call.h"
#include "common/client_lib/grpc_channel_internal.h"
#include "common/client_lib/own_thread.h"
#include "common/client_lib/thread_stack.h"
#include "common/error/error_into.h"
#include "common/memory/batch_budget.h"

namespace velmoran {
namespace {

constexpr std::string_view kNoThreadForTheConnection =
    "not enough memory to start a thread for the connection";
constexpr std::string_view kNoMemoryToWaitForTheConnection =
    "not enough memory to wait for the connection";

// gRPC writes its own diagnostics on stderr, which belongs to the user's output.
void discard_grpc_log(gpr_log_func_args*) {}

// gRPC milliseconds in an int.
int capped_milliseconds(std::uint32_t seconds) {
  return static_cast<int>(
      std::min<std::int64_t>(std::int64_t{seconds} * 1000, std::numeric_limits<int>::max()));
}

bool has_failed(grpc_connectivity_state state) {
  return state == GRPC_CHANNEL_TRANSIENT_FAILURE || state == GRPC_CHANNEL_SHUTDOWN;
}

bool wait_until_ready(grpc::Channel& channel, std::uint32_t timeout_seconds) {
  auto deadline = std::chrono::system_clock::now() + std::chrono::seconds(timeout_seconds);
  grpc_connectivity_state state = channel.GetState(/*try_to_connect=*/true);
  // A refused connection fails at once instead of waiting out the time-out in back-off;
  // the deadline is checked before every wait, so a time-out of 0 never connects.
  while (state != GRPC_CHANNEL_READY) {
    if (has_failed(state) || std::chrono::system_clock::now() >= deadline) return false;
    channel.WaitForStateChange(state, deadline);
    state = channel.GetState(/*try_to_connect=*/false);
  }
  return true;
}

// What the process maps now, from the first figure of /proc/self/statm (pages); none when it
// cannot be read.
std::optional<std::size_t> mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  if (!(statm >> pages)) return std::nullopt;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The channel's last reference is given up on a thread of its own (see GrpcChannel).
void drop_apart(std::unique_ptr<GrpcChannel::Impl> impl) {
  if (!impl) return;
  // The release of the library's channel: a refusal of the drop's few bytes would leave the
  // channel undropped, as only a thread that cannot start should.
  const LibraryAllocations library;
  // The drop's thread owns it from here on. Where no thread starts, it is left undropped:
  // dropped here, it could hold the client for ever.
  GrpcChannel::Impl* const dropped = impl.release();
  (void)run_on_own_thread([dropped] { delete dropped; }, kGrpcStuckAfter);
}

}  // namespace

std::optional<std::size_t> address_space_left() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const std::size_t mapped = mapped_bytes().value_or(0);
  return limit.rlim_cur > mapped ? static_cast<std::size_t>(limit.rlim_cur - mapped) : 0;
}

std::size_t address_space_reserve(std::size_t cores) {
  const std::size_t threads = std::clamp<std::size_t>(cores, 2, 32) + kThreadsBesideTheCores;
  return threads * kThreadStackBytes + kReserveBesideStacks;
}

std::optional<std::size_t> room_for_answers(std::optional<std::size_t> address_space_left,
                                            std::size_t reserve) {
  if (!address_space_left) return std::nullopt;
  return *address_space_left > reserve ? *address_space_left - reserve : 0;
}

ReceiveBounds receive_bounds(std::optional<std::size_t> room) {
  ReceiveBounds bounds;
  std::size_t query = std::min<std::size_t>(kBatchBudgetBytes, std::numeric_limits<int>::max());
  if (room) {
    bounds.quota_slack = std::min(kReceiveQuotaSlack, *room / kRoomPerSlackByte);
    query = std::min(query, (*room - bounds.quota_slack) / kAddressSpacePerAnswerByte);
  }
  bounds.query = static_cast<int>(query);
  bounds.reply = std::min(kReplyAnswerBytes, bounds.query);
  return bounds;
}

ReceiveBounds receive_bounds_now() {
  // gRPC counts the cores it starts threads for as they are configured, not as they are
  // online or as this process may use them.
  const long cores = sysconf(_SC_NPROCESSORS_CONF);
  const std::size_t reserve =
      address_space_reserve(cores > 0 ? static_cast<std::size_t>(cores) : 1);
  return receive_bounds(room_for_answers(address_space_left(), reserve));
}

int answer_bound(const ReceiveBounds& bounds, std::string_view path) {
  return path == kQueryPath ? bounds.query : bounds.reply;
}

std::size_t call_quota(const ReceiveBounds& bounds, std::string_view path) {
  const auto bound = static_cast<std::size_t>(answer_bound(bounds, path));
  return std::max(kConnectionQuota, bound + bounds.quota_slack);
}

std::string bounds_service_config(const ReceiveBounds& bounds) {
  std::string names;
  for (const std::string_view path : {kLoginPath, kLogoutPath}) {
    // A path is "/service/method".
    const std::size_t slash = path.rfind('/');
    if (!names.empty()) names += ',';
    names += R"({"service":")" + std::string(path.substr(1, slash - 1)) + R"(","method":")" +
             std::string(path.substr(slash + 1)) + R"("})";
  }
  return R"({"methodConfig":[{"name":[)" + names + R"(],"maxResponseMessageBytes":)" +
         std::to_string(bounds.reply) + "}]}";
}

grpc::ChannelArguments channel_arguments(std::uint32_t connect_timeout_seconds,
                                         const ReceiveBounds& bounds,
                                         std::optional<grpc::ResourceQuota>& quota) {
  const std::string service_config = bounds_service_config(bounds);
  // The settings are gRPC's objects: their allocations are the library's.
  const LibraryAllocations library;
  grpc::ChannelArguments args;
  // A channel of its own: a later login never shares a connection with an earlier one.
  args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  args.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
  args.SetInt(GRPC_ARG_ENABLE_RETRIES, 0);
  // No service configuration is looked up; the one given holds the bounds of the calls.
  args.SetInt(GRPC_ARG_SERVICE_CONFIG_DISABLE_RESOLUTION, 1);
  args.SetServiceConfigJSON(service_config);
  // gRPC's defaults (a 4 MiB bound on a received message, no quota on what a connection
  // buffers) are departed from: this client's answers may be far larger, but one the batch could
  // not hold, or the process not map, must end as a failed call (an error line), not end the run
  // as gRPC fails to allocate it. gRPC checks the bound only once the whole message is buffered,
  // so the quota is what stops it before: past it, gRPC cancels the call ("Buffers full").
  args.SetMaxReceiveMessageSize(bounds.query);
  quota.emplace("answers");
  args.SetResourceQuota(quota->Resize(call_quota(bounds, kQueryPath)));
  // Requests go uncompressed, and only identity is offered for answers.
  args.SetCompressionAlgorithm(GRPC_COMPRESS_NONE);
  args.SetInt(GRPC_COMPRESSION_CHANNEL_ENABLED_ALGORITHMS_BITSET, 1 << GRPC_COMPRESS_NONE);
  // gRPC ends a connection attempt after its minimum connect time-out (20 s) or the current
  // back-off, whichever is longer; a longer configured time-out raises both, so that it holds.
  const int timeout_ms = capped_milliseconds(connect_timeout_seconds);
  args.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS,
              std::max(timeout_ms, capped_milliseconds(kGrpcMinConnectTimeoutSeconds)));
  args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS,
              std::max(timeout_ms, capped_milliseconds(kGrpcMaxReconnectBackoffSeconds)));
  return args;
}

std::unique_ptr<GrpcChannel::Impl> open_channel(std::string_view host, std::uint16_t port,
                                                std::uint32_t connect_timeout_seconds,
                                                const ReceiveBounds& bounds) {
  gpr_set_log_function(discard_grpc_log);
  auto impl = std::make_unique<GrpcChannel::Impl>();
  impl->bounds = bounds;
  // An explicit scheme, so that a host such as "unix" is never read as another one.
  impl->target = "dns:///" + std::string(host) + ":" + std::to_string(port);
  const grpc::ChannelArguments arguments =
      channel_arguments(connect_timeout_seconds, bounds, impl->quota);
  // gRPC's channel, half made when an allocation fails inside it, would be lost.
  const LibraryAllocations library;
  impl->channel =
      grpc::CreateCustomChannel(impl->target, grpc::InsecureChannelCredentials(), arguments);
  return impl;
}

GrpcChannel GrpcChannel::open(std::string_view host, std::uint16_t port,
                              std::uint32_t connect_timeout_seconds) {
  return GrpcChannel(open_channel(host, port, connect_timeout_seconds, receive_bounds_now()));
}

GrpcChannel::GrpcChannel(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GrpcChannel::GrpcChannel(GrpcChannel&&) noexcept = default;

GrpcChannel& GrpcChannel::operator=(GrpcChannel&& other) noexcept {
  if (this != &other) drop_apart(std::exchange(impl_, std::move(other.impl_)));
  return *this;
}

GrpcChannel::~GrpcChannel() { drop_apart(std::move(impl_)); }

// A wait that overran its deadline by kGrpcStuckAfter is one that gRPC's timer never ended:
// the connection was not made in time, as far as the client can tell.
Result<void> GrpcChannel::connect(std::uint32_t timeout_seconds) {
  auto ready = std::make_shared<std::atomic<bool>>(false);
  auto wait = [channel = impl_->channel, ready, timeout_seconds] {
    *ready = wait_until_ready(*channel, timeout_seconds);
  };
  const OwnThreadRun run =
      run_on_own_thread(wait, std::chrono::seconds(timeout_seconds) + kGrpcStuckAfter);
  if (run == OwnThreadRun::NoThread) {
    return fail(ErrorCode::MemoryQuotaExceeded(std::string(kNoThreadForTheConnection)));
  }
  if (run == OwnThreadRun::OutOfMemory) {
    return fail(ErrorCode::MemoryQuotaExceeded(std::string(kNoMemoryToWaitForTheConnection)));
  }
  if (run == OwnThreadRun::Finished && *ready) return {};
  return fail(error_code_from_transport_error(TransportError{TransportErrorKind::Transport, {}}));
}

bool GrpcChannel::ready_for_call() const {
  const LibraryAllocations library;
  return !has_failed(impl_->channel->GetState(/*try_to_connect=*/false));
}

const std::string& GrpcChannel::target() const { return impl_->target; }

}  // namespace velmoran
