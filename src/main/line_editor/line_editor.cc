#include "main/line_editor/line_editor.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "common/text/utf8.h"
#include "main/line_editor/line_editor_drawing.h"
#include "main/line_editor/line_editor_keys.h"
#include "main/line_editor/line_editor_search.h"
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

}  // namespace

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
  if (isatty(input) != 1 || isatty(output) != 1) return LineEditor(input, output, Mode::Plain);
  return LineEditor(input, output, term == kDumbTerminal ? Mode::Canonical : Mode::Edited);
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

Result<std::string, ReadError> LineEditor::read_line(std::string_view prompt) {
  switch (mode_) {
    case Mode::Plain:
      break;
    case Mode::Canonical:
      TRY(show(prompt));
      break;
    case Mode::Edited:
      return read_edited_line(prompt);
  }
  return read_plain_line();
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

Result<std::string, ReadError> LineEditor::read_plain_line() {
  std::size_t searched = 0;
  std::size_t end;
  while ((end = unread_.find('\n', searched)) == std::string::npos) {
    searched = unread_.size();
    TRY_ASSIGN(const bool more, read_more());
    if (more) continue;
    if (unread_.empty()) return fail(ReadError{ReadErrorKind::Eof, {}});
    end = unread_.size();
    break;
  }
  const bool has_line_feed = end < unread_.size();
  std::string line = unread_.substr(0, end);
  unread_.erase(0, has_line_feed ? end + 1 : end);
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

Result<LineEditor::Wake, ReadError> LineEditor::wait(const KeyDecoder& decoder,
                                                     const LineState& state,
                                                     const ResizeWatch& resize) {
  const bool escape_alone = state.search.has_value();
  const int timeout = decoder.waits_for_pause(escape_alone) ? kPauseMilliseconds : -1;
  pollfd ready[2] = {{input_, POLLIN, 0}, {resize.descriptor(), POLLIN, 0}};
  while (true) {
    const int got = poll(ready, resize.descriptor() >= 0 ? 2 : 1, timeout);
    if (got == 0) return Wake::Paused;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(io_error(os_error_text(errno)));
    if (ready[1].revents != 0) {
      resize.clear();
      return Wake::Resized;
    }
    return Wake::Input;
  }
}

Result<void, ReadError> LineEditor::show(std::string_view bytes) {
  TextResult<void> shown = write_all(output_, bytes);
  if (!shown.ok()) return fail(io_error(shown.error().text()));
  return {};
}

Result<std::string, ReadError> LineEditor::read_edited_line(std::string_view prompt) {
  TextResult<RawMode> raw = RawMode::enter(input_);
  if (!raw.ok()) return fail(io_error(raw.error().text()));
  const ResizeWatch resize = ResizeWatch::start();
  LineDrawing drawing(before_line_);
  before_line_.clear();
  LineState state = LineState::start(history_, std::move(kills_));
  KeyDecoder decoder;
  KeyOutcome outcome = KeyOutcome::Edited;
  while (outcome == KeyOutcome::Edited || outcome == KeyOutcome::ScreenCleared) {
    if (outcome == KeyOutcome::ScreenCleared) TRY(show(drawing.clear_screen()));
    // Keys already waiting, a paste above all, are applied before the line is drawn again:
    // a long paste is drawn once, not once for every piece the terminal hands over.
    if (unread_.empty() && !input_waiting(input_)) {
      const std::string shown_prompt =
          state.search ? search_prompt(*state.search) : std::string(prompt);
      TRY(show(drawing.redraw(shown_prompt, state.text, state.cursor, terminal_size(output_))));
    }
    outcome = KeyOutcome::Edited;
    if (unread_.empty()) {
      TRY_ASSIGN(const Wake wake, wait(decoder, state, resize));
      if (wake == Wake::Resized) continue;
      if (wake == Wake::Paused) {
        if (std::optional<Key> key = decoder.pause(state.search.has_value())) {
          outcome = apply_key(state, *key, history_);
        }
        continue;
      }
      TRY_ASSIGN(const bool more, read_more());
      if (!more) return fail(ReadError{ReadErrorKind::Eof, {}});
    }
    outcome = apply_unread_keys(decoder, state);
  }
  kills_ = std::move(state.kills);
  (void)write_all(output_, drawing.finish(prompt, state.text, terminal_size(output_)));
  switch (outcome) {
    case KeyOutcome::Accepted:
      return std::move(state.text);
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

}  // namespace velmoran
