/*
 * Runs one background thread that accepts a single connection on a loopback port chosen by the
 * kernel, then acts out the fault of its kind. It either holds the connection silent, answers with
 * an HTTP/1.1 response, or proxies it to the upstream port. While proxying, it cuts the client's
 * bytes into HTTP/2 frames and counts calls by the distinct stream ids of HEADERS frames. At call
 * `fault_at_call` it resets that stream, or it sends garbage and closes both sides along with the
 * listener. Every wait also polls the stop pipe, which the destructor writes to before it joins
 * the thread.
 */
#include "e2e/fault_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmoran::e2e {
namespace {

// The fixed HTTP/2 client preface comes first and has no length field. After it, each frame has a
// 9-byte header: 3 bytes of length, 1 of type and 1 of flags, then 4 bytes of stream id. The type
// codes are HEADERS and RST_STREAM, and the error code is INTERNAL_ERROR.
constexpr std::string_view kClientPreface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
constexpr std::size_t kFrameHeaderSize = 9;
constexpr std::uint8_t kHeadersFrame = 0x1;
constexpr std::uint8_t kResetStreamFrame = 0x3;
constexpr std::uint32_t kInternalError = 0x2;

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// Gives up silently when the peer is gone or an error occurs; MSG_NOSIGNAL keeps a closed peer
// from raising SIGPIPE.
void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Reads the bytes most significant first, so 00 00 0c gives 12.
std::uint32_t big_endian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (const char byte : bytes) value = value << 8 | static_cast<std::uint8_t>(byte);
  return value;
}

// Builds a 13-byte frame: payload length 4, type RST_STREAM, flags 0, the stream id, then the
// error code, each big-endian. For stream 1 that is 00 00 04 03 00 00 00 00 01 00 00 00 02.
std::string reset_stream_frame(std::uint32_t stream) {
  std::string frame = {0, 0, 4, static_cast<char>(kResetStreamFrame), 0};
  for (const std::uint32_t value : {stream, kInternalError}) {
    for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>(value >> shift & 0xff);
  }
  return frame;
}

// The client's side of the connection, cut into whole HTTP/2 frames as they arrive.
class ClientFrames {
 public:
  void add(std::string_view bytes) { pending_ += bytes; }

  // The preface, or the next whole frame; empty while it is incomplete.
  std::string next() {
    // The preface is taken by its known size, once and before anything else.
    if (!preface_seen_) {
      if (pending_.size() < kClientPreface.size()) return {};
      preface_seen_ = true;
      return take(kClientPreface.size());
    }
    if (pending_.size() < kFrameHeaderSize) return {};
    // The payload length is read from the first three bytes; a length of 12 waits until 21 bytes
    // are buffered.
    const std::size_t length = big_endian(std::string_view(pending_).substr(0, 3));
    if (pending_.size() < kFrameHeaderSize + length) return {};
    return take(kFrameHeaderSize + length);
  }

 private:
  std::string take(std::size_t size) {
    std::string taken = pending_.substr(0, size);
    pending_.erase(0, size);
    return taken;
  }

  std::string pending_;
  bool preface_seen_ = false;
};

// The preface begins with "PRI", and anything else that next() returns is a frame.
bool is_frame(std::string_view bytes) { return !bytes.starts_with(kClientPreface.substr(0, 3)); }
std::uint8_t frame_type(std::string_view frame) { return static_cast<std::uint8_t>(frame[3]); }
std::uint32_t frame_stream(std::string_view frame) {
  // The top bit of the stream field is reserved, so it is masked off.
  return big_endian(frame.substr(5, 4)) & 0x7fffffffu;
}

}  // namespace

FaultPeer::FaultPeer(PeerFault fault, int upstream_port, int fault_at_call)
    : fault_(fault), upstream_port_(upstream_port), fault_at_call_(fault_at_call) {
  if (pipe(stop_) != 0) throw std::runtime_error("pipe failed");
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 lets the kernel choose, and getsockname reads the chosen port back into `address`.
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // The thread starts last, once every field it reads has been set.
  thread_ = std::thread([this] { serve(); });
}

FaultPeer::~FaultPeer() {
  const char stop = 'x';
  // The thread may be blocked in a poll with no timeout, so without this byte the join would never
  // return.
  if (write(stop_[1], &stop, 1) != 1) std::abort();
  thread_.join();
  close_fd(listener_);
  close_fd(stop_[0]);
  close_fd(stop_[1]);
}

void FaultPeer::serve() {
  pollfd waits[] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
  // If the stop byte comes first or poll fails, `accepting_` is never set and wait_for_client
  // times out.
  if (poll(waits, 2, -1) <= 0 || waits[1].revents != 0) return;
  int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  accepting_.set_value();
  if (fault_ == PeerFault::NotHttp2) {
    send_all(client, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  }
  if (fault_ == PeerFault::Silent || fault_ == PeerFault::NotHttp2) {
    pollfd stop_wait = {stop_[0], POLLIN, 0};
    // Keeps the connection open, unanswered or after the HTTP/1.1 reply, until the stop byte
    // arrives.
    poll(&stop_wait, 1, -1);
  } else {
    proxy(client);
  }
  close_fd(client);
}

void FaultPeer::proxy(int client) {
  int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(static_cast<std::uint16_t>(upstream_port_));
  // If the upstream server can't be reached, serve closes the client's connection at once.
  if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close_fd(server);
    return;
  }
  ClientFrames frames;
  std::set<std::uint32_t> calls;
  std::uint32_t reset_stream = 0;
  char buffer[65536];
  while (true) {
    pollfd waits[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(waits, 3, -1) <= 0 || waits[2].revents != 0) break;
    // Bytes from the server go to the client unchanged, with no framing.
    if (waits[1].revents != 0) {
      const ssize_t got = recv(server, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      send_all(client, std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    if (waits[0].revents == 0) continue;
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    frames.add(std::string_view(buffer, static_cast<std::size_t>(got)));
    // A single recv may carry several frames or only part of one; whole frames are drained here
    // and the rest stays buffered.
    for (std::string frame = frames.next(); !frame.empty(); frame = frames.next()) {
      const bool opens_call = is_frame(frame) && frame_type(frame) == kHeadersFrame &&
                              calls.insert(frame_stream(frame)).second;
      if (opens_call && static_cast<int>(calls.size()) == fault_at_call_) {
        if (fault_ == PeerFault::ResetStream) {
          reset_stream = frame_stream(frame);
          send_all(client, reset_stream_frame(reset_stream));
          // The HEADERS frame that opens the faulted call is dropped, so the upstream server never
          // sees it.
          continue;
        }
        if (fault_ == PeerFault::GarbageInStream) send_all(client, "this is not HTTP/2\r\n");
        // A dying server: nothing listens any more, so a new connection is refused.
        close_fd(listener_);
        close_fd(server);
        // serve closes the client socket after this return.
        return;
      }
      // Later frames on the reset stream are dropped too, while the preface and all other frames
      // are forwarded whole.
      if (reset_stream != 0 && is_frame(frame) && frame_stream(frame) == reset_stream) continue;
      send_all(server, frame);
    }
  }
  close_fd(server);
}

}  // namespace velmoran::e2e
