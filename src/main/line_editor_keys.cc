/*
 * Turns raw terminal bytes into keys and applies each key to the line being edited. KeyDecoder is
 * fed one byte at a time and keeps the bytes of an unfinished escape sequence or UTF-8 character
 * in pending_; it hands out a Key only once that key is complete. apply_key then changes a
 * LineState in place: the text, a cursor held as a byte offset that is kept on character
 * boundaries, and a history position. While an entry is recalled, the line that was being typed is
 * kept in new_line. The returned outcome tells whether the read should end.
 */
#include "main/line_editor_keys.h"

#include "common/text/display_width.h"
#include "common/text/trim.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

constexpr char kEscape = '\x1b';
// Longer escape sequences are not keys of ours; giving up keeps the buffer bounded.
constexpr std::size_t kMaxEscapeLength = 32;

// A key that carries no text of its own.
Key named(KeyName name) { return Key{name, {}}; }

// Maps single control bytes to editing keys. Both 0x08 and 0x7f are Backspace, and both "\n" and
// "\r" are Enter. Tab comes back as a character, so it is inserted like any other. Every unlisted
// byte is ignored.
Key control_key(char byte) {
  switch (byte) {
    case '\x01':
      return named(KeyName::kHome);
    case '\x02':
      return named(KeyName::kLeft);
    case '\x03':
      return named(KeyName::kInterrupt);
    case '\x04':
      return named(KeyName::kEndOfInput);
    case '\x05':
      return named(KeyName::kEnd);
    case '\x06':
      return named(KeyName::kRight);
    case '\x08':
    case '\x7f':
      return named(KeyName::kBackspace);
    case '\t':
      return Key{KeyName::kCharacter, "\t"};
    case '\n':
    case '\r':
      return named(KeyName::kEnter);
    case '\x0b':
      return named(KeyName::kKillToEnd);
    case '\x0e':
      return named(KeyName::kDown);
    case '\x10':
      return named(KeyName::kUp);
    case '\x15':
      return named(KeyName::kKillToStart);
    case '\x17':
      return named(KeyName::kKillWordBack);
    default:
      return named(KeyName::kIgnored);
  }
}

// The final byte that both the "ESC [" and "ESC O" forms use for the arrows, Home and End.
Key final_byte_key(char final) {
  switch (final) {
    case 'A':
      return named(KeyName::kUp);
    case 'B':
      return named(KeyName::kDown);
    case 'C':
      return named(KeyName::kRight);
    case 'D':
      return named(KeyName::kLeft);
    case 'H':
      return named(KeyName::kHome);
    case 'F':
      return named(KeyName::kEnd);
    default:
      return named(KeyName::kIgnored);
  }
}

// "ESC [ {parameters} ~": the keys of the editing pad.
Key tilde_key(std::string_view parameters) {
  if (parameters == "1" || parameters == "7") return named(KeyName::kHome);
  if (parameters == "4" || parameters == "8") return named(KeyName::kEnd);
  if (parameters == "3") return named(KeyName::kDelete);
  return named(KeyName::kIgnored);
}

// The total byte count announced by a UTF-8 lead byte; for example, 0xc3 gives 2. Continuation
// bytes, 0xc0, 0xc1 and anything above 0xf4 start no valid sequence and give 0.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

// Steps back over continuation bytes to the lead byte of the character before `at`; at 0 it stays
// at 0.
std::size_t previous_character(std::string_view text, std::size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && is_utf8_continuation_byte(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

// Clamped at the end, so a move or delete at the end of the text does nothing.
std::size_t next_character(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  return at + decode_utf8(text.substr(at)).length;
}

// A printable character of no width, such as an accent typed as a code point of its own,
// belongs to the character before it: the cursor never stands between them, or it would seem
// not to move and a character typed there would take the accent.
bool joins_previous(std::string_view text, std::size_t at) {
  // Control code points are excluded so that each one stays a cursor stop of its own, even when it
  // has no width.
  const char32_t code_point = decode_utf8(text.substr(at)).code_point;
  const bool control = code_point < 0x20 || (code_point >= 0x7f && code_point < 0xa0);
  return !control && display_width(text.substr(at, next_character(text, at) - at)) == 0;
}

std::size_t previous_boundary(std::string_view text, std::size_t at) {
  // Do-while: at least one character is always stepped over, and the loop goes on while the
  // character reached is one that joins the one before it.
  do {
    at = previous_character(text, at);
  } while (at > 0 && joins_previous(text, at));
  return at;
}

std::size_t next_boundary(std::string_view text, std::size_t at) {
  do {
    at = next_character(text, at);
  } while (at < text.size() && joins_previous(text, at));
  return at;
}

// Decodes the first code point of the cluster that ends at `at`.
bool white_space_before(std::string_view text, std::size_t at) {
  const std::size_t start = previous_boundary(text, at);
  return is_unicode_white_space(decode_utf8(text.substr(start, at - start)).code_point);
}

// Skips white space backwards, then the word before it. For example, "ab  cd" from 6 gives 4, and
// "ab  " from 4 gives 0.
std::size_t word_start_before(std::string_view text, std::size_t at) {
  while (at > 0 && white_space_before(text, at)) at = previous_boundary(text, at);
  while (at > 0 && !white_space_before(text, at)) at = previous_boundary(text, at);
  return at;
}

// A recalled line is shown with the cursor at its end.
void show(LineState& state, std::string text) {
  state.text = std::move(text);
  state.cursor = state.text.size();
}

// Index 0 has nothing older. Leaving the new line saves it in new_line first, so that Down can
// bring it back unchanged.
void recall_older(LineState& state, const EditorHistory& history) {
  if (state.history_index == 0) return;
  if (state.history_index == history.entries().size()) state.new_line = state.text;
  --state.history_index;
  show(state, history.entries()[state.history_index]);
}

// An index equal to the history's size stands for the new line, so reaching it shows the saved
// new_line rather than an entry.
void recall_newer(LineState& state, const EditorHistory& history) {
  const std::size_t size = history.entries().size();
  if (state.history_index >= size) return;
  ++state.history_index;
  show(state,
       state.history_index == size ? state.new_line : history.entries()[state.history_index]);
}

// `from` must not be past `to`; the cursor is left where the erased part began.
void erase_range(LineState& state, std::size_t from, std::size_t to) {
  state.text.erase(from, to - from);
  state.cursor = from;
}

}  // namespace

// Returns true and sets `key` once a key is complete, and false while more bytes are needed.
// Pending bytes go to the escape or character path according to their first byte.
bool KeyDecoder::feed(char byte, Key& key) {
  if (!pending_.empty()) {
    return pending_[0] == kEscape ? feed_escape(byte, key) : feed_character(byte, key);
  }
  const auto value = static_cast<unsigned char>(byte);
  if (byte == kEscape) {
    pending_ = byte;
    return false;
  }
  if (value < 0x20 || value == 0x7f) {
    key = control_key(byte);
    return true;
  }
  if (value < 0x80) {
    key = Key{KeyName::kCharacter, std::string(1, byte)};
    return true;
  }
  // A byte of 0x80 or more begins a multi-byte character, or a broken one that feed_character
  // reports as invalid.
  return feed_character(byte, key);
}

bool KeyDecoder::feed_escape(char byte, Key& key) {
  const auto value = static_cast<unsigned char>(byte);
  // No escape sequence holds a control byte, a second Escape or a byte beyond ASCII: the
  // unfinished sequence is dropped and the byte counts on its own, so that a stray Escape
  // does not swallow the Return, the arrow or the "é" typed after it.
  if (value < 0x20 || value >= 0x7f) {
    pending_.clear();
    return feed(byte, key);
  }
  pending_ += byte;
  const std::string_view sequence = pending_;
  // "ESC [" and "ESC O" open a longer sequence. Any other second byte makes a two-byte key that is
  // ignored as a whole.
  if (sequence.size() == 2 && (byte == '[' || byte == 'O')) return false;
  if (sequence.size() == 2) {
    key = named(KeyName::kIgnored);
  } else if (sequence[1] == 'O') {
    // After "ESC O" a single final byte ends the sequence.
    key = final_byte_key(byte);
  } else if (value >= 0x40 && value <= 0x7e) {
    // The parameters lie between "[" and the final byte. For example, "ESC [ 3 ~" gives "3", which
    // is Delete, while "ESC [ 1 ; 5 C" is read by its final byte alone as Right.
    const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
    key = byte == '~' ? tilde_key(parameters) : final_byte_key(byte);
  } else if (value >= 0x20 && value < 0x40 && sequence.size() < kMaxEscapeLength) {
    return false;
  } else {
    key = named(KeyName::kIgnored);
  }
  pending_.clear();
  return true;
}

bool KeyDecoder::feed_character(char byte, Key& key) {
  pending_ += byte;
  const std::size_t length = sequence_length(static_cast<unsigned char>(pending_[0]));
  // The sequence is broken when its first byte is no lead, or when a later byte is no
  // continuation. The invalid key then carries every pending byte, including the one that broke
  // it.
  const bool broken = length == 0 || (pending_.size() > 1 &&
                                      !is_utf8_continuation_byte(static_cast<unsigned char>(byte)));
  if (!broken && pending_.size() < length) return false;
  // A sequence that is complete still has to pass is_valid_utf8 before it counts as a character.
  const bool valid = !broken && is_valid_utf8(pending_);
  key = Key{valid ? KeyName::kCharacter : KeyName::kInvalid, std::move(pending_)};
  pending_.clear();
  return true;
}

LineState LineState::start(const EditorHistory& history) {
  LineState state;
  // A history index at the end means the line is new, not recalled.
  state.history_index = history.entries().size();
  return state;
}

// Edits that change nothing, such as Left at 0 or Up with no history, still report kEdited. Only
// Enter, Interrupt, the end of input on an empty line, and invalid input give another outcome.
KeyOutcome apply_key(LineState& state, const Key& key, const EditorHistory& history) {
  std::string& text = state.text;
  std::size_t& cursor = state.cursor;
  switch (key.name) {
    case KeyName::kCharacter:
      text.insert(cursor, key.text);
      // The cursor moves by the inserted bytes, which may be several for one character.
      cursor += key.text.size();
      break;
    case KeyName::kEnter:
      return KeyOutcome::kAccepted;
    case KeyName::kInterrupt:
      return KeyOutcome::kInterrupted;
    case KeyName::kEndOfInput:
      // The end-of-input key ends the read only when the line is empty; otherwise it deletes the
      // character under the cursor, as Delete does.
      if (text.empty()) return KeyOutcome::kEndOfInput;
      erase_range(state, cursor, next_boundary(text, cursor));
      break;
    case KeyName::kLeft:
      cursor = previous_boundary(text, cursor);
      break;
    case KeyName::kRight:
      cursor = next_boundary(text, cursor);
      break;
    case KeyName::kHome:
      cursor = 0;
      break;
    case KeyName::kEnd:
      cursor = text.size();
      break;
    case KeyName::kUp:
      recall_older(state, history);
      break;
    case KeyName::kDown:
      recall_newer(state, history);
      break;
    case KeyName::kBackspace:
      erase_range(state, previous_boundary(text, cursor), cursor);
      break;
    case KeyName::kDelete:
      erase_range(state, cursor, next_boundary(text, cursor));
      break;
    case KeyName::kKillToEnd:
      erase_range(state, cursor, text.size());
      break;
    case KeyName::kKillToStart:
      erase_range(state, 0, cursor);
      break;
    case KeyName::kKillWordBack:
      erase_range(state, word_start_before(text, cursor), cursor);
      break;
    case KeyName::kIgnored:
      break;
    case KeyName::kInvalid:
      return KeyOutcome::kInvalidInput;
  }
  return KeyOutcome::kEdited;
}

}  // namespace velmoran
