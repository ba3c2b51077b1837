// Incremental search of the history (Ctrl-R back, Ctrl-S forward): each character typed
// narrows the search, the line shows the entry found with the cursor at the match, and the
// search has its own prompt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "main/line_editor/line_editor_history.h"
#include "main/line_editor/line_editor_undo.h"

namespace velmoran {

struct LineState;

struct Search {
  bool backward = true;
  std::string pattern;
  bool failed = false;  // the pattern matches nowhere in the searched direction
  // The line as it was when the search began, for Ctrl-G and Escape to bring back.
  LineSnapshot saved;
  std::size_t saved_history_index = 0;
};

// «(reverse-i-search)`match': », «(failed i-search)`x': ».
std::string search_prompt(const Search& search);

// Ctrl-R or Ctrl-S: begins a search, or goes on to the next match in that direction.
void search_again(LineState& state, bool backward, const EditorHistory& history);
// A character typed during the search: the match is looked for again from where it is.
void search_more(LineState& state, std::string_view character, const EditorHistory& history);
// Backspace during the search: the last character of the pattern goes, and the search starts
// again from where it began.
void search_less(LineState& state, const EditorHistory& history);
// Ends the search on the line it found.
void end_search(LineState& state);
// Ends the search and brings back the line as it was before it.
void abort_search(LineState& state);

}  // namespace velmoran
