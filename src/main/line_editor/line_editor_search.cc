/*
 * Searches the history entries and the line being typed for a pattern, one entry at a time in the
 * search's direction, and shows the entry found with the cursor on the match. The typed line takes
 * the index just past the last history entry, so every entry and that line are searched alike.
 * Each step starts from the shown entry and cursor, taken as a Match by here(). A failed search
 * leaves the line as it was, and Backspace or abort goes back to what was saved when the search
 * began.
 */
#include "main/line_editor/line_editor_search.h"

#include <optional>

#include "common/text/utf8.h"
#include "main/line_editor/line_editor_keys.h"

namespace velmoran {
namespace {

struct Match {
  std::size_t index;   // in the history; its size stands for the new line
  std::size_t offset;  // where the pattern starts in that entry
};

std::string_view candidate(const LineState& state, const EditorHistory& history,
                           std::size_t index) {
  return index < history.entries().size() ? std::string_view(history.entries()[index])
                                          : std::string_view(state.new_line);
}

// The first match from `from` in the search's direction; with `move_on`, a match at `from`
// itself does not count.
std::optional<Match> find_match(const LineState& state, const EditorHistory& history,
                                std::string_view pattern, bool backward, Match from, bool move_on) {
  if (backward) {
    // Counts down from from.index to 0 inclusive; testing before the decrement keeps the unsigned
    // index from wrapping below zero.
    for (std::size_t index = from.index + 1; index-- > 0;) {
      std::size_t limit = std::string_view::npos;
      if (index == from.index) {
        if (move_on && from.offset == 0) continue;
        // rfind takes the last start at or before limit, so one less skips the match at the cursor
        // itself. For example, from offset 2 a start at 1 or 0 is still found; at offset 0 no
        // earlier start exists, so the whole entry is passed over.
        limit = move_on ? from.offset - 1 : from.offset;
      }
      const std::size_t at = candidate(state, history, index).rfind(pattern, limit);
      if (at != std::string_view::npos) return Match{index, at};
    }
    return std::nullopt;
  }
  // The bound is inclusive so that the typed line, at index entries().size(), is searched too.
  for (std::size_t index = from.index; index <= history.entries().size(); ++index) {
    const std::string_view text = candidate(state, history, index);
    const std::size_t start = index == from.index ? from.offset + (move_on ? 1 : 0) : 0;
    // With move_on and the cursor at the end of the entry, start can be one past the text.
    if (start > text.size()) continue;
    const std::size_t at = text.find(pattern, start);
    if (at != std::string_view::npos) return Match{index, at};
  }
  return std::nullopt;
}

void show(LineState& state, const EditorHistory& history, Match match) {
  state.text = std::string(candidate(state, history, match.index));
  state.cursor = match.offset;
  state.history_index = match.index;
}

void look_from(LineState& state, const EditorHistory& history, Match from, bool move_on) {
  Search& search = *state.search;
  const std::optional<Match> match =
      find_match(state, history, search.pattern, search.backward, from, move_on);
  search.failed = !match;
  if (match) show(state, history, *match);
}

Match here(const LineState& state) { return Match{state.history_index, state.cursor}; }

}  // namespace

std::string search_prompt(const Search& search) {
  return std::string(search.failed ? "(failed " : "(") + (search.backward ? "reverse-" : "") +
         "i-search)`" + search.pattern + "': ";
}

void search_again(LineState& state, bool backward, const EditorHistory& history) {
  if (!state.search) {
    // Only when the search begins on the typed line is it kept, so that candidate() can show it
    // again later.
    if (state.history_index == history.entries().size()) state.new_line = state.text;
    // The first Ctrl-R or Ctrl-S only opens the search, with an empty pattern; nothing is looked
    // for yet.
    state.search =
        Search{backward, {}, false, LineSnapshot{state.text, state.cursor}, state.history_index};
    return;
  }
  state.search->backward = backward;
  if (!state.search->pattern.empty()) look_from(state, history, here(state), /*move_on=*/true);
}

void search_more(LineState& state, std::string_view character, const EditorHistory& history) {
  state.search->pattern += character;
  // A longer pattern cannot match where the shorter one failed, so no lookup is made while the
  // search stays failed.
  if (!state.search->failed) look_from(state, history, here(state), /*move_on=*/false);
}

void search_less(LineState& state, const EditorHistory& history) {
  Search& search = *state.search;
  if (search.pattern.empty()) return;
  std::size_t last = search.pattern.size() - 1;
  // Steps back over UTF-8 continuation bytes so that the whole last character goes.
  while (last > 0 && is_utf8_continuation_byte(static_cast<unsigned char>(search.pattern[last]))) {
    --last;
  }
  search.pattern.erase(last);
  state.text = search.saved.text;
  state.cursor = search.saved.cursor;
  state.history_index = search.saved_history_index;
  search.failed = false;
  if (!search.pattern.empty()) look_from(state, history, here(state), /*move_on=*/false);
}

void end_search(LineState& state) {
  // The undo steps belong to the line the search left.
  if (state.text != state.search->saved.text) state.undo.clear();
  state.search.reset();
}

void abort_search(LineState& state) {
  const Search& search = *state.search;
  state.text = search.saved.text;
  state.cursor = search.saved.cursor;
  state.history_index = search.saved_history_index;
  state.search.reset();
}

}  // namespace velmoran
