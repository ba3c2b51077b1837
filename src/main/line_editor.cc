/*
 * Reads lines from two descriptors, plainly when either one is not a terminal and with key editing
 * when both are. Both paths share unread_, which read_more fills. Bytes read past the end of one
 * line stay there for the next call. On a terminal, read_edited_line enters raw mode, decodes
 * bytes into keys that change a LineState, and redraws through a LineDrawing. That drawing starts
 * at the column written_before_line recorded.
 */
#include "main/line_editor.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "common/text/display_width.h"
#include "common/text/utf8.h"
#include "main/line_editor_drawing.h"
#include "main/line_editor_keys.h"
#include "main/line_editor_terminal.h"

namespace velmoran {
namespace {

constexpr std::string_view kInvalidLineText = "stream did not contain valid UTF-8";

ReadError io_error(std::string cause) { return ReadError{ReadErrorKind::kIo, std::move(cause)}; }

}  // namespace

std::string read_error_debug(const ReadError& error) {
  switch (error.kind) {
    case ReadErrorKind::kInterrupted:
      return "Interrupted";
    case ReadErrorKind::kEof:
      return "Eof";
    case ReadErrorKind::kIo:
      return "Io(" + error.cause + ")";
    case ReadErrorKind::kDecode:
      return "Decode(" + error.cause + ")";
  }
  // Reached only for a kind outside the enum, which is then shown as Io.
  return "Io(" + error.cause + ")";
}

Result<LineEditor, std::string> LineEditor::create(const MissingStandardStreams& missing) {
  if (missing.input) return fail(std::string("the line editor has no standard input"));
  if (missing.output) return fail(std::string("the line editor has no standard output"));
  return on_descriptors(STDIN_FILENO, STDOUT_FILENO);
}

LineEditor LineEditor::on_descriptors(int input, int output) {
  // isatty returns 1 only for a terminal, and editing needs both ends to be one.
  return LineEditor(input, output, isatty(input) == 1 && isatty(output) == 1);
}

LineEditor::LineEditor(int input, int output, bool terminal)
    : input_(input), output_(output), terminal_(terminal) {}

void LineEditor::written_before_line(std::string_view text) {
  if (!terminal_) return;
  const std::size_t row_start = text.rfind('\n');
  const std::string_view on_row =
      row_start == std::string_view::npos ? text : text.substr(row_start + 1);
  // Text with no line feed extends the current row, and a line feed resets the row. Example:
  // start_column_ 2 and text "ab" give 4, while "x\n$ " gives the width of "$ ", which is 2.
  start_column_ = row_start == std::string_view::npos ? start_column_ + display_width(on_row)
                                                      : display_width(on_row);
}

Result<std::string, ReadError> LineEditor::read_line(std::string_view prompt) {
  return terminal_ ? read_edited_line(prompt) : read_plain_line();
}

Result<bool, ReadError> LineEditor::read_more() {
  char buffer[4096];
  while (true) {
    // Returns true once at least one byte is appended, and false only when read returns 0 at end
    // of input.
    const ssize_t got = read(input_, buffer, sizeof buffer);
    if (got > 0) {
      unread_.append(buffer, static_cast<std::size_t>(got));
      return true;
    }
    if (got == 0) return false;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // An input inherited in non-blocking mode: wait for it as a blocking read would.
      pollfd ready = {input_, POLLIN, 0};
      // Waits with no timeout; an interrupted poll also loops back to the read.
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // EINTR from read just retries; any other errno, including one from poll, is an Io error.
    if (errno != EINTR) return fail(io_error(os_error_text(errno)));
  }
}

Result<std::string, ReadError> LineEditor::read_plain_line() {
  std::size_t searched = 0;
  std::size_t end;
  while ((end = unread_.find('\n', searched)) == std::string::npos) {
    // The next search starts past the bytes already scanned, so a long line is not searched from
    // the start on every read.
    searched = unread_.size();
    TRY_ASSIGN(const bool more, read_more());
    if (more) continue;
    // Input ending with nothing buffered is Eof, while leftover bytes without a line feed are
    // returned as the last line.
    if (unread_.empty()) return fail(ReadError{ReadErrorKind::kEof, {}});
    end = unread_.size();
    break;
  }
  const bool has_line_feed = end < unread_.size();
  std::string line = unread_.substr(0, end);
  unread_.erase(0, has_line_feed ? end + 1 : end);
  // A carriage return is removed only before a line feed. Example: "ab\r\ncd" returns "ab" and
  // leaves "cd", but a final "ab\r" keeps its "\r".
  if (has_line_feed && line.ends_with('\r')) line.pop_back();
  // The bad line has already left unread_, so the next read continues after it.
  if (!is_valid_utf8(line)) {
    return fail(ReadError{ReadErrorKind::kDecode, std::string(kInvalidLineText)});
  }
  return line;
}

KeyOutcome LineEditor::apply_unread_keys(KeyDecoder& decoder, LineState& state) {
  std::size_t used = 0;
  KeyOutcome outcome = KeyOutcome::kEdited;
  while (used < unread_.size() && outcome == KeyOutcome::kEdited) {
    Key key;
    // feed consumes one byte and reports whether it completed a key. The loop stops at the first
    // outcome other than kEdited.
    if (decoder.feed(unread_[used++], key)) outcome = apply_key(state, key, history_);
  }
  // Keys typed after the line's end belong to the next read.
  unread_.erase(0, used);
  return outcome;
}

Result<std::string, ReadError> LineEditor::read_edited_line(std::string_view prompt) {
  Result<RawMode, std::string> raw = RawMode::enter(input_);
  if (!raw.ok()) return fail(io_error(raw.error()));
  // The drawing takes the recorded column, which is then reset, so only text written since the
  // last read shifts the next line.
  LineDrawing drawing(start_column_);
  start_column_ = 0;
  LineState state = LineState::start(history_);
  KeyDecoder decoder;
  KeyOutcome outcome = KeyOutcome::kEdited;
  while (outcome == KeyOutcome::kEdited) {
    // Keys already waiting, a paste above all, are applied before the line is drawn again:
    // a long paste is drawn once, not once for every piece the terminal hands over.
    if (unread_.empty() && !input_waiting(input_)) {
      // The width is queried on every redraw, not once per line.
      const std::string drawn = drawing.redraw(prompt, state, terminal_columns(output_));
      if (Result<void, std::string> shown = write_all(output_, drawn); !shown.ok()) {
        return fail(io_error(shown.error()));
      }
    }
    if (unread_.empty()) {
      TRY_ASSIGN(const bool more, read_more());
      // End of input while editing is Eof even when text has been typed.
      if (!more) return fail(ReadError{ReadErrorKind::kEof, {}});
    }
    outcome = apply_unread_keys(decoder, state);
  }
  (void)write_all(output_, drawing.finish(prompt, state, terminal_columns(output_)));
  switch (outcome) {
    case KeyOutcome::kAccepted:
      return std::move(state.text);
    case KeyOutcome::kInterrupted:
      return fail(ReadError{ReadErrorKind::kInterrupted, {}});
    case KeyOutcome::kEndOfInput:
      return fail(ReadError{ReadErrorKind::kEof, {}});
    case KeyOutcome::kEdited:
    case KeyOutcome::kInvalidInput:
      break;
  }
  // kEdited cannot leave the loop, so this is reached for kInvalidInput, which gives the same
  // Decode text as the plain path.
  return fail(ReadError{ReadErrorKind::kDecode, std::string(kInvalidLineText)});
}

}  // namespace velmoran
