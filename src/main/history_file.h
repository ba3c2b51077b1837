// The history file ".velmoran.history": a version line "#V2", then one line per entry, oldest
// first, with "\\" and "\n" escapes so that a multi-line entry takes one line. An older plain
// form (no version line, no escapes) is still read.
#pragma once

#include <string>
#include <string_view>

#include "common/text/text_failure.h"
#include "main/line_editor/line_editor_history.h"

namespace velmoran {

inline constexpr std::string_view kHistoryVersionLine = "#V2";

// Adds the entries of a history file's text to `history` by its adding rules. A line that is
// not UTF-8 ends the reading; the entries before it stay.
void read_history_text(std::string_view text, EditorHistory& history);

// The whole file text of `history` in the "#V2" form.
std::string history_text(const EditorHistory& history);

// Reads the file at `path` under a shared lock on its first byte into `history`, then marks
// the history synced. On a failure the entries read before it stay; the text says why. A file
// whose bytes outgrow the memory left adds no entry. A path that is not a regular file (a
// FIFO, a device) is a failure and is not read.
TextResult<void> load_history_file(const std::string& path, EditorHistory& history);

// The history to write when `file_text` is what the file holds now: its entries, then the
// entries `history` added since its last load or save, by the adding rules. Another shell's
// entries saved meanwhile are kept this way, and only the 100-entry rule drops any.
EditorHistory merged_history(std::string_view file_text, const EditorHistory& history);

// Writes the merged history whole to `path` when `history` holds an entry and one was added
// since the last load or save; otherwise leaves the file alone. The file is created with mode
// 0600 (it holds statements, which may carry passwords), read and emptied only once the
// exclusive lock on its first byte is held, so a concurrent load never sees it half written
// and a concurrent save is never lost. A file too large to be read is taken as empty, as at
// the load: `history` is then written whole. A path that is not a regular file is a failure,
// and so is a text to write that outgrows the memory left.
TextResult<void> save_history_file(const std::string& path, EditorHistory& history);

}  // namespace velmoran
