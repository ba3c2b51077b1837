// The history of the line editor in memory: the entries that Up and Down recall and that
// the history file keeps.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace velmoran {

inline constexpr std::size_t kHistoryCapacity = 100;

class EditorHistory {
 public:
  // Adds `entry` unless it is empty or equal to the newest entry; at capacity the oldest
  // entry goes first. Tells whether it was added.
  bool add(std::string_view entry);

  // Oldest first.
  const std::deque<std::string>& entries() const { return entries_; }
  // Entries added since the last load or save of the history file.
  std::size_t added_since_sync() const { return added_since_sync_; }
  // The history file now matches: the count of added entries returns to zero.
  void mark_synced() { added_since_sync_ = 0; }

 private:
  std::deque<std::string> entries_;
  std::size_t added_since_sync_ = 0;
};

}  // namespace velmoran
