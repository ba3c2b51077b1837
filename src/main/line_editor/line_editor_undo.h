// The line as it stood before each edit, for Ctrl-_ to go back to, newest last.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace velmoran {

// What the undo steps of one line may hold together: a full line per step would otherwise
// make memory grow with the square of the keys (a long line deleted key by key).
inline constexpr std::size_t kUndoBudgetBytes = std::size_t{16} << 20;

struct LineSnapshot {
  std::string text;
  std::size_t cursor = 0;
};

class UndoLog {
 public:
  // Keeps `step`; the oldest steps are forgotten while the log holds more than its budget,
  // the new one too when it alone does.
  void record(LineSnapshot step) {
    bytes_ += cost(step);
    steps_.push_back(std::move(step));
    while (bytes_ > kUndoBudgetBytes) {
      bytes_ -= cost(steps_.front());
      steps_.pop_front();
    }
  }
  bool empty() const { return steps_.empty(); }
  // Takes out the newest step; the log must not be empty.
  LineSnapshot take_newest() {
    LineSnapshot step = std::move(steps_.back());
    steps_.pop_back();
    bytes_ -= cost(step);
    return step;
  }
  void clear() {
    steps_.clear();
    bytes_ = 0;
  }

 private:
  // A step's own size counts too, so that many steps of short lines are bounded as well.
  static std::size_t cost(const LineSnapshot& step) {
    return sizeof(LineSnapshot) + step.text.size();
  }

  std::deque<LineSnapshot> steps_;
  std::size_t bytes_ = 0;
};

}  // namespace velmoran
