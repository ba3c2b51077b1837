// The line editor of the shell: on a terminal, one line is edited at a time with Emacs-style
// keys and the history; on a dumb terminal, or one whose type is not told, the terminal's own
// line mode reads it after a plain prompt, and unprompted where only the input is a terminal
// (the output goes to a pipe or a file); otherwise lines are read plainly, without a prompt.
// While the input is a terminal, the interrupt signal during a read is the Ctrl-C key; while a
// line is edited, a stop of job control gives the terminal its modes back first and the line
// is drawn again once the process goes on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text/text_failure.h"
#include "main/line_editor/line_editor_history.h"
#include "main/line_editor/line_editor_keys.h"
#include "main/line_editor/standard_streams.h"

namespace velmoran {

class RawMode;
class SignalWatch;

enum class ReadErrorKind { Interrupted, Eof, Io, Decode };

// Why no line was read. Interrupted and Eof are the user's ways out; the others are faults.
struct ReadError {
  ReadErrorKind kind;
  std::string cause;  // for Io and Decode: what failed

  friend bool operator==(const ReadError&, const ReadError&) = default;
};

// "Interrupted", "Eof", "Io({cause})" or "Decode({cause})".
std::string read_error_debug(const ReadError& error);

// The Io error of a read whose line outgrew the memory left: the system's text for ENOMEM.
ReadError memory_read_error();

class LineEditor {
 public:
  // Fails with the message of the immediate stop when the standard input or output was
  // missing at start: there is no console to read from or to draw on. TERM tells the
  // terminal's type.
  static TextResult<LineEditor> create(const MissingStandardStreams& missing);

  // The editor on other descriptors; it edits when both are terminals, unless `term` (the
  // terminal's type) is "dumb" or empty, and leaves a terminal input to its own line mode
  // otherwise.
  static LineEditor on_descriptors(int input, int output, std::string_view term);

  // The caller wrote `text` on the current terminal row just before the next read (the
  // shell's prompt); redraws keep it in place.
  void written_before_line(std::string_view text);

  // Reads one line without its line end. On a terminal `prompt` is shown and the line is
  // edited; on a dumb one `prompt` is written as it is, and the terminal, left in its own
  // modes, gives the line, as it does unprompted when only the input is a terminal. Otherwise
  // it is neither shown nor edited. Outside the editing a line feed with a carriage return
  // before it is removed. When the input is a terminal, SIGINT during the read ends it with
  // Interrupted, as the Ctrl-C key does, whatever the output is; outside a read, and when the
  // input is no terminal, the signal keeps its default action. A line that outgrows the
  // memory left is memory_read_error(), and its bytes read so far are dropped.
  Result<std::string, ReadError> read_line(std::string_view prompt);

  EditorHistory& history() { return history_; }

 private:
  // How lines are read: plainly from a file or pipe; by the terminal's own line mode, without
  // a prompt where the output is no terminal, or after a prompt that holds no control
  // sequence; or edited by us.
  enum class Mode { Plain, Unprompted, Canonical, Edited };

  LineEditor(int input, int output, Mode mode);

  // What ended a wait for input.
  enum class Wake { Input, Signalled, Paused };
  // The line being edited and how it is drawn.
  struct Edit;

  Result<std::string, ReadError> read_line_in_mode(std::string_view prompt);
  // Appends what the input holds to unread_; false at its end.
  Result<bool, ReadError> read_more();
  // With `interrupts`, SIGINT ends the read with Interrupted.
  Result<std::string, ReadError> read_plain_line(const SignalWatch* interrupts);
  Result<std::string, ReadError> read_canonical_line(std::string_view prompt);
  Result<std::string, ReadError> read_edited_line(std::string_view prompt);
  // Waits for input, for a signal that `watch` notes, or, with a `timeout` other than -1,
  // for a pause of that many milliseconds.
  Result<Wake, ReadError> wait(int timeout, const SignalWatch& watch);
  // Waits for input to a line in the terminal's own line mode, or for SIGINT (Interrupted).
  Result<void, ReadError> wait_for_line_input(const SignalWatch& interrupts);
  // Waits for what comes next to the edited line and applies it: keys, the pause that makes
  // an Escape a key of its own, signals.
  Result<KeyOutcome, ReadError> next_outcome(Edit& edit, const SignalWatch& watch,
                                             const RawMode& raw);
  // Applies the keys of the unread bytes until one ends the line or clears the screen.
  KeyOutcome apply_unread_keys(KeyDecoder& decoder, LineState& state);
  // SIGINT is the Ctrl-C key; SIGTSTP stops the process with the terminal in its own modes;
  // SIGCONT takes the raw mode again and draws the line anew; a change of size is drawn by
  // the redraw that follows every outcome.
  Result<KeyOutcome, ReadError> on_signals(Edit& edit, const SignalWatch& watch,
                                           const RawMode& raw);
  Result<void, ReadError> stop_process(Edit& edit, const SignalWatch& watch, const RawMode& raw);
  Result<void, ReadError> enter_raw_mode_again(const RawMode& raw);
  Result<void, ReadError> show(std::string_view bytes);

  int input_;
  int output_;
  Mode mode_;
  std::string before_line_;  // what stands on the terminal's row before the next line
  std::string unread_;       // bytes read ahead of the line returned
  EditorHistory history_;
  KillRing kills_;  // kept from line to line
};

}  // namespace velmoran
