/*
 * Keeps killed texts newest first, up to kKillRingCapacity. Each kill either extends the newest
 * entry or pushes a new one, dropping the oldest. Yank resets rotation to the newest, and rotate
 * walks the older entries, wrapping around.
 */
#include "main/line_editor_kill_ring.h"

namespace velmoran {

void KillRing::kill(std::string_view text, KillDirection direction, bool join) {
  if (text.empty()) return;
  if (join && !entries_.empty()) {
    std::string& newest = entries_.front();
    // Forward kills append and backward kills prepend, so joined kills keep the line's reading
    // order.
    newest.insert(direction == KillDirection::Forward ? newest.size() : 0, text);
    return;
  }
  if (entries_.size() == kKillRingCapacity) entries_.pop_back();
  entries_.emplace_front(text);
}

std::string_view KillRing::yank() {
  yanked_ = 0;
  return entries_.empty() ? std::string_view() : entries_.front();
}

std::string_view KillRing::rotate() {
  if (entries_.empty()) return {};
  yanked_ = (yanked_ + 1) % entries_.size();
  return entries_[yanked_];
}

}  // namespace velmoran
