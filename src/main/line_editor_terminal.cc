/*
 * Wraps the POSIX terminal calls the line editor needs. RawMode saves the terminal's settings and
 * switches to byte-at-a-time input with no echo, no signal keys and no output processing; its
 * destructor puts the saved settings back. The other functions read the window size, check for
 * pending input without blocking, and write every byte despite partial writes and EINTR.
 */
#include "main/line_editor_terminal.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace velmoran {

Result<RawMode, std::string> RawMode::enter(int terminal) {
  termios saved;
  if (tcgetattr(terminal, &saved) != 0) return fail(os_error_text(errno));
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // VMIN 1 with VTIME 0 makes each read wait for at least one byte, with no timeout.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed ahead of the prompt must not be lost.
  if (tcsetattr(terminal, TCSANOW, &raw) != 0) return fail(os_error_text(errno));
  return RawMode(terminal, saved);
}

RawMode::RawMode(RawMode&& other) noexcept : terminal_(other.terminal_), saved_(other.saved_) {
  // A moved-from RawMode holds -1, so only the last owner restores the terminal.
  other.terminal_ = -1;
}

RawMode::~RawMode() {
  if (terminal_ >= 0) tcsetattr(terminal_, TCSANOW, &saved_);
}

TerminalSize terminal_size(int output) {
  winsize size = {};
  TerminalSize found;
  // On failure, or when the kernel reports a zero size, TerminalSize keeps its defaults.
  if (ioctl(output, TIOCGWINSZ, &size) != 0) return found;
  if (size.ws_col > 0) found.columns = size.ws_col;
  if (size.ws_row > 0) found.rows = size.ws_row;
  return found;
}

bool input_waiting(int input) {
  pollfd ready = {input, POLLIN, 0};
  // A timeout of 0 makes poll only look, never wait.
  return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

Result<void, std::string> write_all(int output, std::string_view bytes) {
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
