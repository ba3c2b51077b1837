/*
 * Keeps killed texts newest first, at most kKillRingCapacity of them, and hands them back for
 * yanking; rotate() walks from the entry yanked last to older ones and wraps round to the newest,
 * while newest() and next_older() show the same entries without moving.
 */
#include "main/line_editor/line_editor_kill_ring.h"

#include "main/line_editor/line_editor_line_limit.h"

namespace velmoran {

void KillRing::kill(std::string_view text, KillDirection direction, bool join) {
  if (text.empty() || text.size() > kMaxLineBytes) return;
  // The earlier return keeps text.size() at or below kMaxLineBytes, so this subtraction cannot
  // wrap; a join that would pass the limit falls through to a fresh entry.
  if (join && !entries_.empty() && entries_.front().size() <= kMaxLineBytes - text.size()) {
    std::string& newest = entries_.front();
    newest.insert(direction == KillDirection::Forward ? newest.size() : 0, text);
    return;
  }
  if (entries_.size() == kKillRingCapacity) entries_.pop_back();
  entries_.emplace_front(text);
}

std::string_view KillRing::newest() const {
  return entries_.empty() ? std::string_view() : entries_.front();
}

std::string_view KillRing::next_older() const {
  return entries_.empty() ? std::string_view() : entries_[older_index()];
}

std::string_view KillRing::yank() {
  yanked_ = 0;
  return newest();
}

std::string_view KillRing::rotate() {
  if (entries_.empty()) return {};
  yanked_ = older_index();
  return entries_[yanked_];
}

}  // namespace velmoran
