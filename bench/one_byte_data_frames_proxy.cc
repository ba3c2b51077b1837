// velmoran-one-byte-frames-proxy UPSTREAM_PORT
//
// A TCP relay for the benchmarks: it listens on 127.0.0.1, prints its port and a line end on
// the standard output, and relays each connection to 127.0.0.1:UPSTREAM_PORT until it is
// killed. The client's bytes go up as they are. The server's HTTP/2 frames come down as they
// are, except that each DATA frame is cut into DATA frames of one byte of data each, the way a
// hostile server may send an answer. END_STREAM is kept on the last piece only, and a padded
// frame's padding goes with its last byte, so that flow control counts what the server sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr std::size_t kFrameHeaderSize = 9;
constexpr unsigned char kDataFrame = 0x0;
constexpr unsigned char kEndStream = 0x1;
constexpr unsigned char kPadded = 0x8;

unsigned char byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

void append_frame_header(std::string& out, std::size_t length, unsigned char flags,
                         std::string_view stream) {
  out.push_back(static_cast<char>(length >> 16 & 0xff));
  out.push_back(static_cast<char>(length >> 8 & 0xff));
  out.push_back(static_cast<char>(length & 0xff));
  out.push_back(static_cast<char>(kDataFrame));
  out.push_back(static_cast<char>(flags));
  out.append(stream);
}

// One whole DATA frame (header and payload) as pieces of one byte of data each.
void append_split_data_frame(std::string_view frame, std::string& out) {
  const unsigned char flags = byte_at(frame, 4);
  const std::string_view stream = frame.substr(5, 4);
  const bool padded = (flags & kPadded) != 0;
  std::string_view data = frame.substr(kFrameHeaderSize);
  std::size_t padding = 0;
  if (padded) {
    if (data.empty() || byte_at(data, 0) + std::size_t{1} > data.size()) {
      out.append(frame);  // broken: the client is to see it as it came
      return;
    }
    padding = byte_at(data, 0);
    data = data.substr(1, data.size() - 1 - padding);
  }
  if (data.empty()) {
    out.append(frame);
    return;
  }
  const auto end = static_cast<unsigned char>(flags & kEndStream);
  for (std::size_t i = 0; i + 1 < data.size(); ++i) {
    append_frame_header(out, 1, 0, stream);
    out.push_back(data[i]);
  }
  if (!padded) {
    append_frame_header(out, 1, end, stream);
    out.push_back(data.back());
    return;
  }
  append_frame_header(out, 2 + padding, static_cast<unsigned char>(kPadded | end), stream);
  out.push_back(static_cast<char>(padding));
  out.push_back(data.back());
  out.append(padding, '\0');
}

// The server's byte stream, frame by frame: whole frames go out, a partial one waits.
class DataFrameSplitter {
 public:
  void feed(std::string_view bytes, std::string& out) {
    pending_.append(bytes);
    std::size_t at = 0;
    while (pending_.size() - at >= kFrameHeaderSize) {
      const std::string_view rest = std::string_view(pending_).substr(at);
      const std::size_t length = std::size_t{byte_at(rest, 0)} << 16 |
                                 std::size_t{byte_at(rest, 1)} << 8 | byte_at(rest, 2);
      if (rest.size() < kFrameHeaderSize + length) break;
      const std::string_view frame = rest.substr(0, kFrameHeaderSize + length);
      if (byte_at(frame, 3) == kDataFrame) {
        append_split_data_frame(frame, out);
      } else {
        out.append(frame);
      }
      at += frame.size();
    }
    pending_.erase(0, at);
  }

 private:
  std::string pending_;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reads `from` until it ends, handing each read to `pass`, which says whether to go on.
template <typename Pass>
void relay(int from, Pass&& pass) {
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || !pass(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return;
  }
}

int connect_upstream(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// One connection: the client's bytes up on a thread of their own, the server's down here.
// When either side ends, both are shut, which ends the other direction too.
void serve_connection(int client, std::uint16_t upstream_port) {
  const int server = connect_upstream(upstream_port);
  if (server < 0) {
    close(client);
    return;
  }
  const auto shut_both = [client, server] {
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
  };
  std::thread up([&] {
    relay(client, [server](std::string_view bytes) { return write_all(server, bytes); });
    shut_both();
  });
  DataFrameSplitter splitter;
  std::string out;
  relay(server, [&](std::string_view bytes) {
    out.clear();
    splitter.feed(bytes, out);
    return write_all(client, out);
  });
  shut_both();
  up.join();
  close(server);
  close(client);
}

int listen_on_loopback(std::uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 16) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  const long upstream = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (upstream <= 0 || upstream > 65535) {
    std::fputs("usage: velmoran-one-byte-frames-proxy UPSTREAM_PORT\n", stderr);
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::uint16_t port = 0;
  const int listener = listen_on_loopback(port);
  if (listener < 0) {
    std::perror("velmoran-one-byte-frames-proxy: listen");
    return 1;
  }
  std::printf("%u\n", unsigned{port});
  std::fflush(stdout);
  for (;;) {
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      std::perror("velmoran-one-byte-frames-proxy: accept");
      return 1;
    }
    std::thread(serve_connection, client, static_cast<std::uint16_t>(upstream)).detach();
  }
}
