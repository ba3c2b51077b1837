#include "main/line_editor/line_editor_key_decoder.h"

#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "common/text/utf8.h"

namespace velmoran {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kLiteralNext = '\x16';  // Ctrl-V
// Longer escape sequences are not keys of ours; their bytes are dropped, not kept, so that
// the buffer stays bounded.
constexpr std::size_t kMaxEscapeLength = 32;

struct ByteKey {
  char byte;
  KeyName name;
};

// Ctrl-I (Tab) and Ctrl-V are taken before this table; Escape starts a sequence.
constexpr std::array kControlKeys = {
    ByteKey{'\x01', KeyName::Home},
    ByteKey{'\x02', KeyName::Left},
    ByteKey{'\x03', KeyName::Interrupt},
    ByteKey{'\x04', KeyName::EndOfInput},
    ByteKey{'\x05', KeyName::End},
    ByteKey{'\x06', KeyName::Right},
    ByteKey{'\x07', KeyName::Abort},
    ByteKey{'\x08', KeyName::Backspace},
    ByteKey{'\n', KeyName::Enter},
    ByteKey{'\x0b', KeyName::KillToEnd},
    ByteKey{'\x0c', KeyName::ClearScreen},
    ByteKey{'\r', KeyName::Enter},
    ByteKey{'\x0e', KeyName::Down},
    ByteKey{'\x10', KeyName::Up},
    ByteKey{'\x12', KeyName::SearchBack},
    ByteKey{'\x13', KeyName::SearchForward},
    ByteKey{'\x14', KeyName::Transpose},
    ByteKey{'\x15', KeyName::KillToStart},
    ByteKey{'\x17', KeyName::KillSpacedWordBack},
    ByteKey{'\x19', KeyName::Yank},
    ByteKey{'\x1f', KeyName::Undo},
    ByteKey{'\x7f', KeyName::Backspace},
};

// The keys typed with Alt: after an Escape, or with the meta bit (the byte plus 0x80).
constexpr std::array kAltKeys = {
    ByteKey{'b', KeyName::WordLeft},        ByteKey{'f', KeyName::WordRight},
    ByteKey{'d', KeyName::KillWordForward}, ByteKey{'\x7f', KeyName::KillWordBack},
    ByteKey{'\x08', KeyName::KillWordBack}, ByteKey{'y', KeyName::YankRotate},
    ByteKey{'u', KeyName::UpcaseWord},      ByteKey{'l', KeyName::DowncaseWord},
    ByteKey{'c', KeyName::CapitalizeWord},  ByteKey{'<', KeyName::HistoryFirst},
    ByteKey{'>', KeyName::HistoryLast},
};

// The final bytes of "ESC [ …" and "ESC O …" (VT100 application mode).
constexpr std::array kCursorKeys = {
    ByteKey{'A', KeyName::Up},   ByteKey{'B', KeyName::Down}, ByteKey{'C', KeyName::Right},
    ByteKey{'D', KeyName::Left}, ByteKey{'H', KeyName::Home}, ByteKey{'F', KeyName::End},
};

struct NumberKey {
  int number;
  KeyName name;
};

// "ESC [ {number} ~": the editing pad of xterm, VT220 and the linux console.
constexpr std::array kEditingPadKeys = {
    NumberKey{1, KeyName::Home}, NumberKey{7, KeyName::Home},   NumberKey{4, KeyName::End},
    NumberKey{8, KeyName::End},  NumberKey{3, KeyName::Delete},
};

KeyName byte_key(std::span<const ByteKey> table, char byte) {
  for (const ByteKey& entry : table) {
    if (entry.byte == byte) return entry.name;
  }
  return KeyName::Ignored;
}

Key named(KeyName name) { return Key{name, {}}; }
Key character(std::string text) { return Key{KeyName::Character, std::move(text)}; }

bool is_control_byte(unsigned char value) { return value < 0x20 || value == 0x7f; }

std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

// The key of a byte with the meta bit, Ignored when there is none.
KeyName meta_key(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if (value < 0x80) return KeyName::Ignored;
  return byte_key(kAltKeys, static_cast<char>(value & 0x7f));
}

KeyName alt_key(char byte) {
  const bool upper = byte >= 'A' && byte <= 'Z';
  return byte_key(kAltKeys, upper ? static_cast<char>(byte - 'A' + 'a') : byte);
}

struct Parameters {
  int first = 1;
  int modifier = 1;   // xterm's form: 1 plus Shift 1, Alt 2, Ctrl 4
  bool plain = true;  // only digits and ";"
};

Parameters parameters_of(std::string_view text) {
  Parameters parameters;
  if (text.find_first_not_of("0123456789;") != std::string_view::npos) {
    parameters.plain = false;
    return parameters;
  }
  int* field = &parameters.first;
  bool given = false;
  for (char c : text) {
    if (c == ';') {
      if (field == &parameters.modifier) break;
      field = &parameters.modifier;
      given = false;
      continue;
    }
    if (!given) *field = 0;
    given = true;
    if (*field < 1000) *field = *field * 10 + (c - '0');
  }
  return parameters;
}

// A complete "ESC [ …" or "ESC O …" sequence.
KeyName sequence_key(std::string_view sequence) {
  const char introducer = sequence[1];
  const char final_byte = sequence.back();
  Parameters parameters = parameters_of(sequence.substr(2, sequence.size() - 3));
  if (!parameters.plain) return KeyName::Ignored;
  if (final_byte == '~') {
    if (introducer != '[') return KeyName::Ignored;
    for (const NumberKey& entry : kEditingPadKeys) {
      if (entry.number == parameters.first) return entry.name;
    }
    return KeyName::Ignored;
  }
  // "ESC O 5 C": a lone parameter of the application mode is the modifier.
  if (introducer == 'O' && sequence.size() > 3) parameters.modifier = parameters.first;
  if (introducer == 'O' && final_byte == 'M') return KeyName::Enter;  // the keypad's Enter
  const KeyName name = byte_key(kCursorKeys, final_byte);
  const bool alt_or_ctrl = ((parameters.modifier - 1) & 6) != 0;
  if (alt_or_ctrl && name == KeyName::Left) return KeyName::WordLeft;
  if (alt_or_ctrl && name == KeyName::Right) return KeyName::WordRight;
  return name;
}

}  // namespace

void KeyDecoder::feed(char byte, std::vector<Key>& keys) {
  const auto value = static_cast<unsigned char>(byte);
  if (literal_next_ && pending_.empty() && !swallowing_) {
    literal_next_ = false;
    if (is_control_byte(value)) return keys.push_back(character(std::string(1, byte)));
  }
  if (swallowing_ || (!pending_.empty() && pending_[0] == kEscape)) return feed_escape(byte, keys);
  if (!pending_.empty()) return feed_character(byte, keys);
  if (byte == kEscape) {
    pending_ = byte;
  } else if (byte == kLiteralNext) {
    literal_next_ = true;
  } else if (byte == '\t' || (value >= 0x20 && value < 0x7f)) {
    keys.push_back(character(std::string(1, byte)));
  } else if (is_control_byte(value)) {
    keys.push_back(named(byte_key(kControlKeys, byte)));
  } else if (sequence_length(value) > 0) {
    pending_ = byte;
  } else if (const KeyName meta = meta_key(byte); meta != KeyName::Ignored) {
    keys.push_back(named(meta));
  } else {
    keys.push_back(Key{KeyName::Invalid, std::string(1, byte)});
  }
}

void KeyDecoder::feed_escape(char byte, std::vector<Key>& keys) {
  const auto value = static_cast<unsigned char>(byte);
  const bool control_or_beyond_ascii = is_control_byte(value) || value >= 0x80;
  const bool final_byte = value >= 0x40 && value <= 0x7e;
  if (swallowing_) {
    if (!control_or_beyond_ascii && !final_byte) return;
    swallowing_ = false;
    keys.push_back(named(KeyName::Ignored));
    if (control_or_beyond_ascii) feed(byte, keys);
    return;
  }
  if (pending_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      pending_ += byte;
      return;
    }
    pending_.clear();
    if (const KeyName alt = alt_key(byte); alt != KeyName::Ignored)
      return keys.push_back(named(alt));
    // A stray Escape does not swallow the Return, the arrow or the "é" typed after it.
    if (control_or_beyond_ascii) return feed(byte, keys);
    return keys.push_back(named(KeyName::Ignored));
  }
  // No escape sequence holds a control byte or a byte beyond ASCII: the unfinished sequence
  // is dropped and the byte counts on its own.
  if (control_or_beyond_ascii) {
    pending_.clear();
    return feed(byte, keys);
  }
  pending_ += byte;
  const std::string_view sequence = pending_;
  // "ESC [ [ A" to "ESC [ [ E": the function keys of the linux console.
  if (sequence == "\x1b[[") return;
  if (sequence.starts_with("\x1b[[")) {
    pending_.clear();
    return keys.push_back(named(KeyName::Ignored));
  }
  if (final_byte) {
    const KeyName name = sequence_key(sequence);
    pending_.clear();
    return keys.push_back(named(name));
  }
  if (sequence.size() >= kMaxEscapeLength) {
    pending_.clear();
    swallowing_ = true;
  }
}

void KeyDecoder::feed_character(char byte, std::vector<Key>& keys) {
  if (!is_utf8_continuation_byte(static_cast<unsigned char>(byte))) {
    std::string held = std::exchange(pending_, {});
    // The byte before was no lead of a character but Alt with a key, sent as the meta bit.
    if (held.size() == 1 && meta_key(held[0]) != KeyName::Ignored) {
      keys.push_back(named(meta_key(held[0])));
      return feed(byte, keys);
    }
    held += byte;
    return keys.push_back(Key{KeyName::Invalid, std::move(held)});
  }
  pending_ += byte;
  if (pending_.size() < sequence_length(static_cast<unsigned char>(pending_[0]))) return;
  const KeyName name = is_valid_utf8(pending_) ? KeyName::Character : KeyName::Invalid;
  keys.push_back(Key{name, std::exchange(pending_, {})});
}

bool KeyDecoder::waits_for_pause(bool escape_alone) const {
  if (pending_.size() != 1) return false;
  return pending_[0] == kEscape ? escape_alone : meta_key(pending_[0]) != KeyName::Ignored;
}

std::optional<Key> KeyDecoder::pause(bool escape_alone) {
  if (!waits_for_pause(escape_alone)) return std::nullopt;
  const char held = std::exchange(pending_, {})[0];
  return named(held == kEscape ? KeyName::Escape : meta_key(held));
}

}  // namespace velmoran
