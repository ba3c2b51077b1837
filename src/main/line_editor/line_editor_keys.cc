#include "main/line_editor/line_editor_keys.h"

#include <utility>

#include "common/text/unicode_properties.h"
#include "common/text/utf8.h"
#include "main/line_editor/line_editor_boundaries.h"

namespace velmoran {
namespace {

enum class CaseChange { Upper, Lower, Capital };

void show(LineState& state, std::string text) {
  state.text = std::move(text);
  state.cursor = state.text.size();
}

// Shows history entry `index`, or the new line for the history's size.
void recall(LineState& state, const EditorHistory& history, std::size_t index) {
  const std::size_t size = history.entries().size();
  if (index == state.history_index || index > size) return;
  if (state.history_index == size) state.new_line = state.text;
  state.history_index = index;
  show(state, index == size ? state.new_line : history.entries()[index]);
  state.undo.clear();
}

void erase_range(LineState& state, std::size_t from, std::size_t to) {
  state.text.erase(from, to - from);
  state.cursor = from;
}

// Whether `added` bytes in place of `removed` bytes of `text` keep it within the limit. A
// line already beyond it (an entry of an old history file) may still shrink or keep its size.
bool fits(std::string_view text, std::size_t added, std::size_t removed = 0) {
  return added <= removed || text.size() - removed + added <= kMaxLineBytes;
}

// Runs `edit`, keeping the line before it for the undo key when it changed the line.
template <typename Edit>
void undoable(LineState& state, Edit edit) {
  LineSnapshot before{state.text, state.cursor};
  edit();
  if (state.text != before.text) state.undo.record(std::move(before));
}

void kill_range(LineState& state, std::size_t from, std::size_t to, KillDirection direction,
                LastKey last) {
  const std::string_view killed = std::string_view(state.text).substr(from, to - from);
  state.kills.kill(killed, direction, last == LastKey::Killed);
  undoable(state, [&] { erase_range(state, from, to); });
  state.last_key = LastKey::Killed;
}

void put_yanked(LineState& state, std::string_view text) {
  state.text.insert(state.yank_start, text);
  state.yank_length = text.size();
  state.cursor = state.yank_start + text.size();
  state.last_key = LastKey::Yanked;
}

// A yank, or a rotation, whose text does not fit in the line does nothing: cutting the text
// could split a character, and would put in what was never killed.
void yank(LineState& state) {
  if (state.kills.empty() || !fits(state.text, state.kills.newest().size())) return;
  undoable(state, [&] {
    state.yank_start = state.cursor;
    put_yanked(state, state.kills.yank());
  });
}

void yank_rotate(LineState& state, LastKey last) {
  if (last != LastKey::Yanked ||
      !fits(state.text, state.kills.next_older().size(), state.yank_length)) {
    return;
  }
  undoable(state, [&] {
    state.text.erase(state.yank_start, state.yank_length);
    put_yanked(state, state.kills.rotate());
  });
}

// Ctrl-T: the character before the cursor changes place with the one under it, or at the end
// of the line with the one before it; the cursor goes past both.
void transpose(LineState& state) {
  std::string& text = state.text;
  const std::size_t second =
      state.cursor == text.size() ? previous_boundary(text, text.size()) : state.cursor;
  if (state.cursor == 0 || second == 0) return;
  const std::size_t first = previous_boundary(text, second);
  const std::size_t after = next_boundary(text, second);
  std::string swapped = text.substr(second, after - second) + text.substr(first, second - first);
  text.replace(first, after - first, swapped);
  state.cursor = after;
}

// From the cursor to the end of the word after it; the cursor goes to that end. A few letters
// take more bytes in the other case (U+0250 is two bytes, its capital U+2C6F three), so a
// change that would take the line beyond its limit does nothing.
void change_case(LineState& state, CaseChange change) {
  const std::size_t end = word_end_after(state.text, state.cursor);
  std::string changed;
  bool first_of_word = true;
  for (std::size_t at = state.cursor; at < end;) {
    const DecodedChar decoded = decode_utf8(std::string_view(state.text).substr(at));
    char32_t code_point = decoded.code_point;
    if (change == CaseChange::Upper) {
      code_point = upper_case(code_point);
    } else if (change == CaseChange::Lower) {
      code_point = lower_case(code_point);
    } else if (is_alphanumeric(code_point)) {
      code_point = first_of_word ? title_case(code_point) : lower_case(code_point);
      first_of_word = false;
    }
    append_utf8(changed, code_point);
    at += decoded.length;
  }
  if (!fits(state.text, changed.size(), end - state.cursor)) return;
  state.text.replace(state.cursor, end - state.cursor, changed);
  state.cursor += changed.size();
}

void undo(LineState& state) {
  if (state.undo.empty()) return;
  LineSnapshot step = state.undo.take_newest();
  state.text = std::move(step.text);
  state.cursor = step.cursor;
}

// The keys of a search under way; nothing for a key that ends it.
std::optional<KeyOutcome> apply_search_key(LineState& state, const Key& key,
                                           const EditorHistory& history) {
  switch (key.name) {
    case KeyName::Character:
      search_more(state, key.text, history);
      return KeyOutcome::Edited;
    case KeyName::Backspace:
      search_less(state, history);
      return KeyOutcome::Edited;
    case KeyName::SearchBack:
    case KeyName::SearchForward:
      search_again(state, key.name == KeyName::SearchBack, history);
      return KeyOutcome::Edited;
    case KeyName::Abort:
    case KeyName::Escape:
      abort_search(state);
      return KeyOutcome::Edited;
    case KeyName::Invalid:
      return KeyOutcome::InvalidInput;
    default:
      return std::nullopt;
  }
}

}  // namespace

LineState LineState::start(const EditorHistory& history, KillRing kills) {
  LineState state;
  state.history_index = history.entries().size();
  state.kills = std::move(kills);
  return state;
}

KeyOutcome apply_key(LineState& state, const Key& key, const EditorHistory& history) {
  if (state.search) {
    if (std::optional<KeyOutcome> outcome = apply_search_key(state, key, history)) return *outcome;
    end_search(state);
  }
  std::string& text = state.text;
  std::size_t& cursor = state.cursor;
  const LastKey last = std::exchange(state.last_key, LastKey::Other);
  switch (key.name) {
    case KeyName::Character:
      if (!fits(text, key.text.size())) break;
      if (last != LastKey::Typed) state.undo.record(LineSnapshot{text, cursor});
      text.insert(cursor, key.text);
      cursor += key.text.size();
      state.last_key = LastKey::Typed;
      break;
    case KeyName::Enter:
      return KeyOutcome::Accepted;
    case KeyName::Interrupt:
      return KeyOutcome::Interrupted;
    case KeyName::EndOfInput:
      if (text.empty()) return KeyOutcome::EndOfInput;
      undoable(state, [&] { erase_range(state, cursor, next_boundary(text, cursor)); });
      break;
    case KeyName::Left:
      cursor = previous_boundary(text, cursor);
      break;
    case KeyName::Right:
      cursor = next_boundary(text, cursor);
      break;
    case KeyName::WordLeft:
      cursor = word_start_before(text, cursor);
      break;
    case KeyName::WordRight:
      cursor = word_end_after(text, cursor);
      break;
    case KeyName::Home:
      cursor = 0;
      break;
    case KeyName::End:
      cursor = text.size();
      break;
    case KeyName::Up:
      if (state.history_index > 0) recall(state, history, state.history_index - 1);
      break;
    case KeyName::Down:
      recall(state, history, state.history_index + 1);
      break;
    case KeyName::HistoryFirst:
      if (!history.entries().empty()) recall(state, history, 0);
      break;
    case KeyName::HistoryLast:
      recall(state, history, history.entries().size());
      break;
    case KeyName::Backspace:
      undoable(state, [&] { erase_range(state, previous_boundary(text, cursor), cursor); });
      break;
    case KeyName::Delete:
      undoable(state, [&] { erase_range(state, cursor, next_boundary(text, cursor)); });
      break;
    case KeyName::KillToEnd:
      kill_range(state, cursor, text.size(), KillDirection::Forward, last);
      break;
    case KeyName::KillToStart:
      kill_range(state, 0, cursor, KillDirection::Backward, last);
      break;
    case KeyName::KillSpacedWordBack:
      kill_range(state, spaced_word_start_before(text, cursor), cursor, KillDirection::Backward,
                 last);
      break;
    case KeyName::KillWordBack:
      kill_range(state, word_start_before(text, cursor), cursor, KillDirection::Backward, last);
      break;
    case KeyName::KillWordForward:
      kill_range(state, cursor, word_end_after(text, cursor), KillDirection::Forward, last);
      break;
    case KeyName::Yank:
      yank(state);
      break;
    case KeyName::YankRotate:
      yank_rotate(state, last);
      break;
    case KeyName::Transpose:
      undoable(state, [&] { transpose(state); });
      break;
    case KeyName::UpcaseWord:
      undoable(state, [&] { change_case(state, CaseChange::Upper); });
      break;
    case KeyName::DowncaseWord:
      undoable(state, [&] { change_case(state, CaseChange::Lower); });
      break;
    case KeyName::CapitalizeWord:
      undoable(state, [&] { change_case(state, CaseChange::Capital); });
      break;
    case KeyName::Undo:
      undo(state);
      break;
    case KeyName::SearchBack:
    case KeyName::SearchForward:
      search_again(state, key.name == KeyName::SearchBack, history);
      break;
    case KeyName::ClearScreen:
      state.last_key = last;
      return KeyOutcome::ScreenCleared;
    case KeyName::Abort:
    case KeyName::Escape:
    case KeyName::Ignored:
      break;
    case KeyName::Invalid:
      return KeyOutcome::InvalidInput;
  }
  return KeyOutcome::Edited;
}

}  // namespace velmoran
