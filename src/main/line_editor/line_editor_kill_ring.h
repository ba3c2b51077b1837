// The texts that the kill keys took out of lines, for Ctrl-Y to put back and Alt-Y to change
// for older ones. It lives as long as the editor, so a text killed on one line can be yanked
// on a later one.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace velmoran {

inline constexpr std::size_t kKillRingCapacity = 16;

enum class KillDirection { Forward, Backward };

class KillRing {
 public:
  // Keeps killed `text`. When `join` (the key before killed too), it joins the newest entry
  // instead: after it for a forward kill, before it for a backward one, so that the text
  // reads as it stood in the line. An entry holds no more than a line: a kill that would
  // make the newest entry longer starts one of its own, and a text longer than a line on
  // its own is not kept. Empty text is not kept either.
  void kill(std::string_view text, KillDirection direction, bool join);

  bool empty() const { return entries_.empty(); }
  // What yank() would give, without yanking.
  std::string_view newest() const;
  // What rotate() would give, without rotating.
  std::string_view next_older() const;
  // The newest entry, where a rotation starts again; empty when the ring is.
  std::string_view yank();
  // The entry older than the one yanked last, after the oldest the newest again.
  std::string_view rotate();

 private:
  std::size_t older_index() const { return (yanked_ + 1) % entries_.size(); }

  std::deque<std::string> entries_;  // newest first
  std::size_t yanked_ = 0;
};

}  // namespace velmoran
