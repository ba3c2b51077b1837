#include "main/line_editor/line_editor_resize.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <utility>

namespace velmoran {
namespace {

// A signal handler can reach nothing but a value of its own: the write end of the pipe. The
// pipe lives as long as the process, so that a handler still running on another thread when
// a watch ends never writes into a descriptor that was closed and given to something else.
std::atomic<int> pipe_write_end{-1};

void on_resize(int) {
  const int saved_errno = errno;
  const char byte = 0;
  (void)!write(pipe_write_end.load(), &byte, 1);
  errno = saved_errno;
}

// The read end of the pipe, made at the first call; -1 when it cannot be made.
int pipe_read_end() {
  static const int read_end = [] {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    pipe_write_end.store(fds[1]);
    return fds[0];
  }();
  return read_end;
}

}  // namespace

ResizeWatch ResizeWatch::start() {
  const int read_end = pipe_read_end();
  struct sigaction saved = {};
  if (read_end < 0) return ResizeWatch(-1, saved);
  struct sigaction action = {};
  action.sa_handler = on_resize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGWINCH, &action, &saved) != 0) return ResizeWatch(-1, saved);
  ResizeWatch watch(read_end, saved);
  watch.clear();
  return watch;
}

ResizeWatch::ResizeWatch(ResizeWatch&& other) noexcept
    : read_end_(std::exchange(other.read_end_, -1)), saved_(other.saved_) {}

ResizeWatch::~ResizeWatch() {
  if (read_end_ >= 0) sigaction(SIGWINCH, &saved_, nullptr);
}

void ResizeWatch::clear() const {
  char buffer[64];
  while (read(read_end_, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace velmoran
