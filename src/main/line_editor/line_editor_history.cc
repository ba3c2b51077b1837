/*
 * Appends entries to the bounded history, counting each one until the next sync.
 */
#include "main/line_editor/line_editor_history.h"

namespace velmoran {

bool EditorHistory::add(std::string_view entry) {
  if (entry.empty()) return false;
  // Only the newest entry is compared, so older duplicates stay.
  if (!entries_.empty() && entries_.back() == entry) return false;
  if (entries_.size() == kHistoryCapacity) entries_.pop_front();
  entries_.emplace_back(entry);
  ++added_since_sync_;
  return true;
}

}  // namespace velmoran
