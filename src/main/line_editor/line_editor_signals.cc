#include "main/line_editor/line_editor_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace velmoran {
namespace {

// A signal handler can reach nothing but values of its own: the signals noted and the write
// end of the pipe. The pipe lives as long as the process, so that a handler still running on
// another thread when a watch ends never writes into a descriptor that was closed and given
// to something else.
std::atomic<std::uint32_t> noted_signals{0};
std::atomic<int> pipe_write_end{-1};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

// The note comes before the byte, and the editor empties the pipe before it takes the notes:
// a note it misses has a byte still waiting behind it.
void note_signal(int signal_number) {
  const int saved_errno = errno;
  noted_signals.fetch_or(1u << signal_number);
  const char byte = 0;
  (void)!write(pipe_write_end.load(), &byte, 1);
  errno = saved_errno;
}

struct sigaction noting_action() {
  struct sigaction action = {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return action;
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

void empty_pipe(int read_end) {
  char buffer[64];
  while (read(read_end, buffer, sizeof buffer) > 0) {
  }
}

bool left_to_default(int signal_number, struct sigaction& found) {
  return sigaction(signal_number, nullptr, &found) == 0 && (found.sa_flags & SA_SIGINFO) == 0 &&
         found.sa_handler == SIG_DFL;
}

}  // namespace

SignalWatch SignalWatch::start(std::initializer_list<int> signal_numbers) {
  const int read_end = pipe_read_end();
  if (read_end < 0) return SignalWatch(-1, {});
  // Before any handler is set, so that all that is noted from here on is this watch's.
  empty_pipe(read_end);
  noted_signals.store(0);
  const struct sigaction action = noting_action();
  std::vector<std::pair<int, struct sigaction>> replaced;
  for (const int signal_number : signal_numbers) {
    struct sigaction found = {};
    if (!left_to_default(signal_number, found)) continue;
    if (sigaction(signal_number, &action, nullptr) == 0)
      replaced.emplace_back(signal_number, found);
  }
  return SignalWatch(read_end, std::move(replaced));
}

SignalWatch::SignalWatch(SignalWatch&& other) noexcept
    : read_end_(std::exchange(other.read_end_, -1)), replaced_(std::move(other.replaced_)) {
  other.replaced_.clear();
}

SignalWatch::~SignalWatch() {
  if (read_end_ < 0) return;
  for (const auto& [signal_number, found] : replaced_) sigaction(signal_number, &found, nullptr);
  const CaughtSignals left = take();
  for (const auto& [signal_number, found] : replaced_) {
    if (left.has(signal_number)) raise(signal_number);
  }
}

CaughtSignals SignalWatch::take() const {
  if (read_end_ < 0) return CaughtSignals();
  empty_pipe(read_end_);
  return CaughtSignals(noted_signals.exchange(0));
}

void SignalWatch::stop_process() const {
  const auto stop = std::find_if(replaced_.begin(), replaced_.end(),
                                 [](const auto& entry) { return entry.first == SIGTSTP; });
  if (stop == replaced_.end()) return;
  sigaction(SIGTSTP, &stop->second, nullptr);
  // The stop takes the whole process before raise() returns.
  raise(SIGTSTP);
  const struct sigaction action = noting_action();
  sigaction(SIGTSTP, &action, nullptr);
  // A stop asked for while this one was under way (the suspend key, typed while the terminal
  // had its own modes back) asked for the stop that has just ended.
  noted_signals.fetch_and(~(1u << SIGTSTP));
}

}  // namespace velmoran
