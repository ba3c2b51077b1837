// The key handling of the line editor as pure functions over a line state, so that every
// key can be tested without a terminal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "main/line_editor/line_editor_history.h"
#include "main/line_editor/line_editor_key_decoder.h"
#include "main/line_editor/line_editor_kill_ring.h"
#include "main/line_editor/line_editor_line_limit.h"
#include "main/line_editor/line_editor_search.h"
#include "main/line_editor/line_editor_undo.h"

namespace velmoran {

// What the key before did, where the next key depends on it: kills in a row join, Alt-Y
// follows only a yank, and a run of typed characters is undone as one.
enum class LastKey { Other, Typed, Killed, Yanked };

// The line being edited: UTF-8 text, a cursor on a character boundary (a byte offset), and
// where history navigation stands.
struct LineState {
  std::string text;
  std::size_t cursor = 0;
  // The history entry shown, or the history's size while the new line is shown.
  std::size_t history_index = 0;
  // The new line, kept while a history entry is shown.
  std::string new_line;
  KillRing kills;
  UndoLog undo;
  std::optional<Search> search;  // while Ctrl-R or Ctrl-S is under way
  LastKey last_key = LastKey::Other;
  // The text the last yank put in, which Alt-Y replaces.
  std::size_t yank_start = 0;
  std::size_t yank_length = 0;

  // A fresh line at the end of `history`, with the kill ring of the lines before.
  static LineState start(const EditorHistory& history, KillRing kills = {});
};

enum class KeyOutcome { Edited, Accepted, Interrupted, EndOfInput, InvalidInput, ScreenCleared };

// Applies `key` to `state`. Ctrl-D ends the input only on an empty line; on any other line it
// deletes the character under the cursor. During a search, a key of the search's own
// (characters, Backspace, Ctrl-R, Ctrl-S, Ctrl-G, Escape, Enter) acts on it; any other ends
// it on the line found and then acts as always. A key that would make the line longer than
// kMaxLineBytes does nothing.
KeyOutcome apply_key(LineState& state, const Key& key, const EditorHistory& history);

}  // namespace velmoran
