// The thin layer of the line editor on the terminal: raw mode, its width, writes.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/text/text_failure.h"

namespace velmoran {

// The terminal of a descriptor in raw mode (no echo, no line discipline, no signal keys)
// while the object lives; the settings found are restored when it goes, and also when SIGTERM,
// SIGHUP or SIGQUIT ends the process meanwhile (each that would end it by default), which
// then ends by that signal all the same. One raw mode at a time.
class RawMode {
 public:
  // Fails with the operating system's reason.
  static TextResult<RawMode> enter(int terminal);
  // Gives the terminal the settings found, for a while in which the process stops.
  void leave() const;
  // Takes the raw mode again after leave(), or after someone else changed the settings while
  // the process was stopped; fails with the operating system's reason.
  TextResult<void> enter_again() const;
  ~RawMode();
  RawMode(RawMode&& other) noexcept;
  RawMode& operator=(RawMode&&) = delete;
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  RawMode(int terminal, const termios& saved, const termios& raw)
      : terminal_(terminal), saved_(saved), raw_(raw) {}

  // The signals that end a process by default and reach a shell at its prompt from the user
  // or the system.
  static constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGHUP, SIGQUIT};

  void take_over_ending_signals();
  void give_back_ending_signals() const;

  int terminal_;
  termios saved_;
  termios raw_;
  // The dispositions that the handler replaced, one per ending signal.
  std::array<std::optional<struct sigaction>, kEndingSignals.size()> replaced_;
};

struct TerminalSize {
  std::size_t columns = 80;
  std::size_t rows = 24;
};

// The size of the terminal on `output`; 80 columns and 24 rows where it cannot be told.
TerminalSize terminal_size(int output);

// Whether `input` has bytes to read at once.
bool input_waiting(int input);

// Writes all of `bytes`; fails with the operating system's reason.
TextResult<void> write_all(int output, std::string_view bytes);

// The text of `error_number` with its number, for Io causes: «Input/output error (os error 5)».
std::string os_error_text(int error_number);

}  // namespace velmoran
