// The signals that concern the line editor while it reads a line: a change of the terminal's
// size, the interrupt that stands for the Ctrl-C key, and the stop and resume of job control.
// A signal may reach any thread of the process, the network's among them, so its handler only
// notes it and writes a byte to a pipe that the editor waits on beside its input; the editor
// acts on it on its own thread.
#pragma once

#include <signal.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace velmoran {

// The signals noted since they were last taken.
class CaughtSignals {
 public:
  explicit CaughtSignals(std::uint32_t mask = 0) : mask_(mask) {}
  bool has(int signal_number) const { return (mask_ & (1u << signal_number)) != 0; }

 private:
  std::uint32_t mask_;
};

class SignalWatch {
 public:
  // Watches `signal_numbers` (each below 32) while the object lives. Only a signal left to its
  // default action is taken over: one that is ignored, or that someone else handles, is left
  // as it is. Without a pipe, descriptor() is -1 and nothing is watched. One watch at a time.
  static SignalWatch start(std::initializer_list<int> signal_numbers);
  // Gives the signals their dispositions back. A signal noted but not taken then meets its
  // default action, as it would have a moment later.
  ~SignalWatch();
  SignalWatch(SignalWatch&& other) noexcept;
  SignalWatch& operator=(SignalWatch&&) = delete;
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable once a signal was noted.
  int descriptor() const { return read_end_; }
  // The signals noted since the last call, and the pipe emptied.
  CaughtSignals take() const;
  // Stops the process by SIGTSTP's default action, as the signal would have without the
  // watch, and watches it again once the process goes on (at once where the system drops
  // the stop: in a process group that no shell controls).
  void stop_process() const;

 private:
  SignalWatch(int read_end, std::vector<std::pair<int, struct sigaction>> replaced)
      : read_end_(read_end), replaced_(std::move(replaced)) {}

  int read_end_ = -1;
  // The signals taken over, each with the disposition it had.
  std::vector<std::pair<int, struct sigaction>> replaced_;
};

}  // namespace velmoran
