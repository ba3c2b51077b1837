// Bytes from the terminal turned into keys: control keys, the escape sequences of xterm, VT100
// and the linux console, Alt sent as an Escape prefix or as the meta bit, and UTF-8
// characters gathered whole.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmoran {

enum class KeyName {
  Character,           // one UTF-8 character to insert (in Key::text)
  Enter,               // Return, Ctrl-J or Ctrl-M
  Interrupt,           // Ctrl-C
  EndOfInput,          // Ctrl-D
  Left,                // arrow or Ctrl-B
  Right,               // arrow or Ctrl-F
  WordLeft,            // Alt-B or Ctrl-Left
  WordRight,           // Alt-F or Ctrl-Right
  Home,                // Home or Ctrl-A
  End,                 // End or Ctrl-E
  Up,                  // arrow or Ctrl-P
  Down,                // arrow or Ctrl-N
  HistoryFirst,        // Alt-<
  HistoryLast,         // Alt->
  Backspace,           // Backspace or Ctrl-H
  Delete,              // Delete
  KillToEnd,           // Ctrl-K
  KillToStart,         // Ctrl-U
  KillSpacedWordBack,  // Ctrl-W: back to white space
  KillWordBack,        // Alt-Backspace
  KillWordForward,     // Alt-D
  Yank,                // Ctrl-Y
  YankRotate,          // Alt-Y
  Transpose,           // Ctrl-T
  UpcaseWord,          // Alt-U
  DowncaseWord,        // Alt-L
  CapitalizeWord,      // Alt-C
  Undo,                // Ctrl-_
  SearchBack,          // Ctrl-R
  SearchForward,       // Ctrl-S
  Abort,               // Ctrl-G
  Escape,              // Escape alone, told apart from a prefix by the pause after it
  ClearScreen,         // Ctrl-L
  Ignored,             // any other control key or escape sequence
  Invalid,             // bytes that are not UTF-8 and no key
};

struct Key {
  KeyName name = KeyName::Ignored;
  std::string text;  // the character of Character, the bytes of Invalid

  friend bool operator==(const Key&, const Key&) = default;
};

class KeyDecoder {
 public:
  // Takes the next byte and appends the keys it completes: none while a sequence is under
  // way, two when it shows that the byte before was a key of its own.
  void feed(char byte, std::vector<Key>& keys);

  // Whether the bytes held so far make a key when no more come at once: an Escape alone
  // (asked for only where Escape means something, since it is also Alt typed slowly), or a
  // meta key whose byte could also start a character.
  bool waits_for_pause(bool escape_alone) const;
  // The input paused: the key the held bytes make, as waits_for_pause told.
  std::optional<Key> pause(bool escape_alone);

 private:
  void feed_escape(char byte, std::vector<Key>& keys);
  void feed_character(char byte, std::vector<Key>& keys);

  std::string pending_;
  // A sequence too long to be a key of ours: its bytes are dropped up to its final byte.
  bool swallowing_ = false;
  bool literal_next_ = false;  // after Ctrl-V
};

}  // namespace velmoran
