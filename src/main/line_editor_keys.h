// The key handling of the line editor as pure functions over a line state, so that every
// key can be tested without a terminal: bytes from the terminal become keys, keys edit the
// line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "main/line_editor_history.h"

namespace velmoran {

enum class KeyName {
  kCharacter,     // one UTF-8 character to insert (in Key::text)
  kEnter,         // Return, Ctrl-J or Ctrl-M
  kInterrupt,     // Ctrl-C
  kEndOfInput,    // Ctrl-D
  kLeft,          // arrow or Ctrl-B
  kRight,         // arrow or Ctrl-F
  kHome,          // Home or Ctrl-A
  kEnd,           // End or Ctrl-E
  kUp,            // arrow or Ctrl-P
  kDown,          // arrow or Ctrl-N
  kBackspace,     // Backspace or Ctrl-H
  kDelete,        // Delete
  kKillToEnd,     // Ctrl-K
  kKillToStart,   // Ctrl-U
  kKillWordBack,  // Ctrl-W
  kIgnored,       // any other control key or escape sequence
  kInvalid,       // bytes that are not UTF-8
};

struct Key {
  KeyName name = KeyName::kIgnored;
  std::string text;  // the character of kCharacter, the bytes of kInvalid

  friend bool operator==(const Key&, const Key&) = default;
};

// Turns terminal bytes into keys, one byte at a time: escape sequences (CSI and SS3) and
// multi-byte characters are gathered until they are whole.
class KeyDecoder {
 public:
  // Takes the next byte; gives true and sets `key` when a key is complete.
  bool feed(char byte, Key& key);

 private:
  bool feed_escape(char byte, Key& key);
  bool feed_character(char byte, Key& key);

  std::string pending_;
};

// The line being edited: UTF-8 text, a cursor on a character boundary (a byte offset), and
// where history navigation stands.
struct LineState {
  std::string text;
  std::size_t cursor = 0;
  // The history entry shown, or the history's size while the new line is shown.
  std::size_t history_index = 0;
  // The new line, kept while a history entry is shown.
  std::string new_line;

  // A fresh line at the end of `history`.
  static LineState start(const EditorHistory& history);
};

enum class KeyOutcome { kEdited, kAccepted, kInterrupted, kEndOfInput, kInvalidInput };

// Applies `key` to `state`. Ctrl-D ends the input only on an empty line; on any other line it
// deletes the character under the cursor.
KeyOutcome apply_key(LineState& state, const Key& key, const EditorHistory& history);

}  // namespace velmoran
