#include "main/line_editor/line_editor.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "common/memory/allocation_failure.h"
#include "common/text/utf8.h"
#include "main/line_editor/line_editor_drawing.h"
#include "main/line_editor/line_editor_keys.h"
#include "main/line_editor/line_editor_search.h"
#include "main/line_editor/line_editor_signals.h"
#include "main/line_editor/line_editor_terminal.h"

namespace velmoran {
namespace {

constexpr std::string_view kInvalidLineText = "stream did not contain valid UTF-8";
// The terminal type that understands no control sequence.
constexpr std::string_view kDumbTerminal = "dumb";
// How long the input must stay silent after an Escape or a meta byte for it to count as a key
// of its own: a terminal sends the bytes of one key together.
constexpr int kPauseMilliseconds = 100;

ReadError io_error(std::string cause) { return ReadError{ReadErrorKind::Io, std::move(cause)}; }

// A terminal whose type is not told is taken to know no control sequence either, as line
// editors commonly take it.
bool knows_no_control_sequence(std::string_view term) {
  return term.empty() || term == kDumbTerminal;
}

}  // namespace

struct LineEditor::Edit {
  std::string_view prompt;
  LineDrawing drawing;
  LineState state;
  KeyDecoder decoder;
  // False after a stop, while it cannot be told where the screen stands: the line is drawn
  // again on the next key, or on a new row once SIGCONT tells that the process went on.
  bool draw_now = true;

  std::string shown_prompt() const {
    return state.search ? search_prompt(*state.search) : std::string(prompt);
  }
};

std::string read_error_debug(const ReadError& error) {
  switch (error.kind) {
    case ReadErrorKind::Interrupted:
      return "Interrupted";
    case ReadErrorKind::Eof:
      return "Eof";
    case ReadErrorKind::Io:
      return "Io(" + error.cause + ")";
    case ReadErrorKind::Decode:
      return "Decode(" + error.cause + ")";
  }
  return "Io(" + error.cause + ")";
}

TextResult<LineEditor> LineEditor::create(const MissingStandardStreams& missing) {
  if (missing.input) return TextFailure::failure("the line editor has no standard input");
  if (missing.output) return TextFailure::failure("the line editor has no standard output");
  const char* term = std::getenv("TERM");
  return on_descriptors(STDIN_FILENO, STDOUT_FILENO, term == nullptr ? "" : term);
}

LineEditor LineEditor::on_descriptors(int input, int output, std::string_view term) {
  if (isatty(input) != 1) return LineEditor(input, output, Mode::Plain);
  if (isatty(output) != 1) return LineEditor(input, output, Mode::Unprompted);
  return LineEditor(input, output,
                    knows_no_control_sequence(term) ? Mode::Canonical : Mode::Edited);
}

LineEditor::LineEditor(int input, int output, Mode mode)
    : input_(input), output_(output), mode_(mode) {}

void LineEditor::written_before_line(std::string_view text) {
  if (mode_ != Mode::Edited) return;
  const std::size_t row_start = text.rfind('\n');
  if (row_start == std::string_view::npos) {
    before_line_ += text;
  } else {
    before_line_ = text.substr(row_start + 1);
  }
}

ReadError memory_read_error() { return io_error(os_error_text(ENOMEM)); }

Result<std::string, ReadError> LineEditor::read_line(std::string_view prompt) {
  // A line that outgrows the memory left (a huge piped line) is a failed read, and what was
  // read of it goes with its memory.
  return on_allocation_failure([this, prompt] { return read_line_in_mode(prompt); },
                               [this] {
                                 unread_ = std::string();
                                 return fail(memory_read_error());
                               });
}

Result<std::string, ReadError> LineEditor::read_line_in_mode(std::string_view prompt) {
  switch (mode_) {
    case Mode::Plain:
      break;
    case Mode::Unprompted:
      // A prompt would go into the output, not before the line on the terminal.
      return read_canonical_line({});
    case Mode::Canonical:
      return read_canonical_line(prompt);
    case Mode::Edited:
      return read_edited_line(prompt);
  }
  return read_plain_line(nullptr);
}

Result<std::string, ReadError> LineEditor::read_canonical_line(std::string_view prompt) {
  // Before the prompt: once the line is asked for, the interrupt key is read as its own.
  const SignalWatch interrupts = SignalWatch::start({SIGINT});
  TRY(show(prompt));
  return read_plain_line(&interrupts);
}

Result<bool, ReadError> LineEditor::read_more() {
  char buffer[4096];
  while (true) {
    const ssize_t got = read(input_, buffer, sizeof buffer);
    if (got > 0) {
      unread_.append(buffer, static_cast<std::size_t>(got));
      return true;
    }
    if (got == 0) return false;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // An input inherited in non-blocking mode: wait for it as a blocking read would.
      pollfd ready = {input_, POLLIN, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (errno != EINTR) return fail(io_error(os_error_text(errno)));
  }
}

Result<std::string, ReadError> LineEditor::read_plain_line(const SignalWatch* interrupts) {
  std::size_t searched = 0;
  std::size_t end;
  while ((end = unread_.find('\n', searched)) == std::string::npos) {
    searched = unread_.size();
    if (interrupts != nullptr) TRY(wait_for_line_input(*interrupts));
    TRY_ASSIGN(const bool more, read_more());
    if (more) continue;
    if (unread_.empty()) return fail(ReadError{ReadErrorKind::Eof, {}});
    end = unread_.size();
    break;
  }
  const bool has_line_feed = end < unread_.size();
  // The line leaves with the buffer it was read into, and only what follows it, at most one
  // read's worth, is copied: a long line is not held twice.
  std::string rest = unread_.substr(has_line_feed ? end + 1 : end);
  std::string line = std::move(unread_);
  line.resize(end);
  unread_ = std::move(rest);
  if (has_line_feed && line.ends_with('\r')) line.pop_back();
  if (!is_valid_utf8(line)) {
    return fail(ReadError{ReadErrorKind::Decode, std::string(kInvalidLineText)});
  }
  return line;
}

KeyOutcome LineEditor::apply_unread_keys(KeyDecoder& decoder, LineState& state) {
  std::size_t used = 0;
  KeyOutcome outcome = KeyOutcome::Edited;
  std::vector<Key> keys;
  while (used < unread_.size() && outcome == KeyOutcome::Edited) {
    keys.clear();
    decoder.feed(unread_[used++], keys);
    for (const Key& key : keys) {
      if (outcome == KeyOutcome::Edited) outcome = apply_key(state, key, history_);
    }
  }
  // Keys typed after the line's end belong to the next read.
  unread_.erase(0, used);
  return outcome;
}

Result<LineEditor::Wake, ReadError> LineEditor::wait(int timeout, const SignalWatch& watch) {
  pollfd ready[2] = {{input_, POLLIN, 0}, {watch.descriptor(), POLLIN, 0}};
  while (true) {
    const int got = poll(ready, watch.descriptor() >= 0 ? 2 : 1, timeout);
    if (got == 0) return Wake::Paused;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(io_error(os_error_text(errno)));
    return ready[1].revents != 0 ? Wake::Signalled : Wake::Input;
  }
}

Result<void, ReadError> LineEditor::wait_for_line_input(const SignalWatch& interrupts) {
  while (true) {
    TRY_ASSIGN(const Wake wake, wait(-1, interrupts));
    if (wake == Wake::Input) return {};
    if (interrupts.take().has(SIGINT)) {
      // The terminal has dropped the line typed and echoed the key; the row of the shell's
      // prompt ends as an edited line's does, in the output too where that is no terminal.
      (void)write_all(output_, "\n");
      return fail(ReadError{ReadErrorKind::Interrupted, {}});
    }
  }
}

Result<void, ReadError> LineEditor::show(std::string_view bytes) {
  TextResult<void> shown = write_all(output_, bytes);
  if (!shown.ok()) return fail(io_error(shown.error().text()));
  return {};
}

Result<std::string, ReadError> LineEditor::read_edited_line(std::string_view prompt) {
  // Before the raw mode and given back after it, so that no signal the watch takes finds the
  // terminal raw and acts by default.
  const SignalWatch watch = SignalWatch::start({SIGWINCH, SIGINT, SIGTSTP, SIGCONT});
  TextResult<RawMode> raw = RawMode::enter(input_);
  if (!raw.ok()) return fail(io_error(raw.error().text()));
  Edit edit{prompt, LineDrawing(before_line_), LineState::start(history_, std::move(kills_)), {}};
  before_line_.clear();
  KeyOutcome outcome = KeyOutcome::Edited;
  while (outcome == KeyOutcome::Edited || outcome == KeyOutcome::ScreenCleared) {
    if (outcome == KeyOutcome::ScreenCleared) TRY(show(edit.drawing.clear_screen()));
    // Keys already waiting, a paste above all, are applied before the line is drawn again:
    // a long paste is drawn once, not once for every piece the terminal hands over.
    if (edit.draw_now && unread_.empty() && !input_waiting(input_)) {
      TRY(show(edit.drawing.redraw(edit.shown_prompt(), edit.state.text, edit.state.cursor,
                                   terminal_size(output_))));
    }
    edit.draw_now = true;
    TRY_ASSIGN(outcome, next_outcome(edit, watch, *raw));
  }
  kills_ = std::move(edit.state.kills);
  (void)write_all(output_, edit.drawing.finish(prompt, edit.state.text, terminal_size(output_)));
  switch (outcome) {
    case KeyOutcome::Accepted:
      return std::move(edit.state.text);
    case KeyOutcome::Interrupted:
      return fail(ReadError{ReadErrorKind::Interrupted, {}});
    case KeyOutcome::EndOfInput:
      return fail(ReadError{ReadErrorKind::Eof, {}});
    case KeyOutcome::Edited:
    case KeyOutcome::ScreenCleared:
    case KeyOutcome::InvalidInput:
      break;
  }
  return fail(ReadError{ReadErrorKind::Decode, std::string(kInvalidLineText)});
}

Result<KeyOutcome, ReadError> LineEditor::next_outcome(Edit& edit, const SignalWatch& watch,
                                                       const RawMode& raw) {
  if (!unread_.empty()) return apply_unread_keys(edit.decoder, edit.state);
  const bool escape_alone = edit.state.search.has_value();
  const int timeout = edit.decoder.waits_for_pause(escape_alone) ? kPauseMilliseconds : -1;
  TRY_ASSIGN(const Wake wake, wait(timeout, watch));
  switch (wake) {
    case Wake::Signalled:
      return on_signals(edit, watch, raw);
    case Wake::Paused: {
      const std::optional<Key> key = edit.decoder.pause(escape_alone);
      return key ? apply_key(edit.state, *key, history_) : KeyOutcome::Edited;
    }
    case Wake::Input:
      break;
  }
  TRY_ASSIGN(const bool more, read_more());
  if (!more) return fail(ReadError{ReadErrorKind::Eof, {}});
  return apply_unread_keys(edit.decoder, edit.state);
}

Result<KeyOutcome, ReadError> LineEditor::on_signals(Edit& edit, const SignalWatch& watch,
                                                     const RawMode& raw) {
  const CaughtSignals caught = watch.take();
  if (caught.has(SIGINT)) return KeyOutcome::Interrupted;
  if (caught.has(SIGTSTP)) TRY(stop_process(edit, watch, raw));
  if (caught.has(SIGCONT)) {
    // Whoever stopped the process may have left the terminal in other modes; its shell wrote
    // below the line meanwhile.
    TRY(enter_raw_mode_again(raw));
    TRY(show(edit.drawing.start_on_new_row()));
    edit.draw_now = true;
  }
  return KeyOutcome::Edited;
}

Result<void, ReadError> LineEditor::stop_process(Edit& edit, const SignalWatch& watch,
                                                 const RawMode& raw) {
  // The cursor goes to the line's end, so that what the shell writes while the process is
  // stopped comes below the line.
  TRY(show(edit.drawing.redraw(edit.shown_prompt(), edit.state.text, edit.state.text.size(),
                               terminal_size(output_))));
  raw.leave();
  watch.stop_process();
  edit.draw_now = false;
  // At once, whether the process was stopped or the system dropped the stop: the keys that
  // come next are the editor's.
  return enter_raw_mode_again(raw);
}

Result<void, ReadError> LineEditor::enter_raw_mode_again(const RawMode& raw) {
  TextResult<void> entered = raw.enter_again();
  if (!entered.ok()) return fail(io_error(entered.error().text()));
  return {};
}

}  // namespace velmoran
