#include "main/line_editor/line_editor_terminal.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace velmoran {
namespace {

// What the handler gives back. A handler can reach nothing but values of its own; these are
// written only while no handler is installed.
int terminal_to_restore = -1;
termios modes_to_restore;

// Only async-signal-safe calls. The signal stays blocked until the handler returns and then
// ends the process by its default action, so that the wait status is what it would have been.
void restore_terminal_and_end(int signal_number) {
  tcsetattr(terminal_to_restore, TCSANOW, &modes_to_restore);
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

TextResult<RawMode> RawMode::enter(int terminal) {
  termios saved;
  if (tcgetattr(terminal, &saved) != 0) return fail(os_error_text(errno));
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  RawMode mode(terminal, saved, raw);
  // Before the terminal changes, so that no moment is left in which a signal leaves it raw.
  mode.take_over_ending_signals();
  TRY(mode.enter_again());
  return mode;
}

void RawMode::leave() const { tcsetattr(terminal_, TCSANOW, &saved_); }

TextResult<void> RawMode::enter_again() const {
  // TCSANOW, not TCSAFLUSH: keys typed ahead of the prompt must not be lost.
  if (tcsetattr(terminal_, TCSANOW, &raw_) != 0) return fail(os_error_text(errno));
  return {};
}

RawMode::RawMode(RawMode&& other) noexcept
    : terminal_(other.terminal_),
      saved_(other.saved_),
      raw_(other.raw_),
      replaced_(other.replaced_) {
  other.terminal_ = -1;
}

RawMode::~RawMode() {
  if (terminal_ < 0) return;
  // The settings first: a signal that comes before its handler is given back finds them
  // restored already.
  tcsetattr(terminal_, TCSANOW, &saved_);
  give_back_ending_signals();
}

// A signal that is ignored, or that someone else handles, is left as it is.
void RawMode::take_over_ending_signals() {
  terminal_to_restore = terminal_;
  modes_to_restore = saved_;
  struct sigaction handler = {};
  handler.sa_handler = restore_terminal_and_end;
  sigemptyset(&handler.sa_mask);
  // The first of them to come ends the process; another waits behind it.
  for (const int signal_number : kEndingSignals) sigaddset(&handler.sa_mask, signal_number);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    struct sigaction found = {};
    if (sigaction(kEndingSignals[i], nullptr, &found) != 0) continue;
    if ((found.sa_flags & SA_SIGINFO) != 0 || found.sa_handler != SIG_DFL) continue;
    if (sigaction(kEndingSignals[i], &handler, nullptr) == 0) replaced_[i] = found;
  }
}

void RawMode::give_back_ending_signals() const {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (replaced_[i]) sigaction(kEndingSignals[i], &*replaced_[i], nullptr);
  }
}

TerminalSize terminal_size(int output) {
  winsize size = {};
  TerminalSize found;
  if (ioctl(output, TIOCGWINSZ, &size) != 0) return found;
  if (size.ws_col > 0) found.columns = size.ws_col;
  if (size.ws_row > 0) found.rows = size.ws_row;
  return found;
}

bool input_waiting(int input) {
  pollfd ready = {input, POLLIN, 0};
  return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

TextResult<void> write_all(int output, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(output, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return fail(os_error_text(errno));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) +
         ")";
}

}  // namespace velmoran
