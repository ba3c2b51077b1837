// Feeds arbitrary text to the reader of the history file, then checks that what it kept
// survives a save: the written text reads back to the same entries. An entry ending in a
// carriage return is left out of that check: the form has no escape for it, so the line end
// written after it takes it on the next reading.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "main/history_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  velmoran::EditorHistory history;
  velmoran::read_history_text(text, history);
  const std::string saved = velmoran::history_text(history);
  const bool ends_in_return = std::ranges::any_of(
      history.entries(), [](const std::string& entry) { return entry.ends_with('\r'); });
  if (ends_in_return) return 0;
  velmoran::EditorHistory reread;
  velmoran::read_history_text(saved, reread);
  if (reread.entries() != history.entries()) std::abort();
  return 0;
}
