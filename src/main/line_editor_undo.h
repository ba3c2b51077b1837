// The line as it stood before each edit, for Ctrl-_ to go back to, newest last.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmoran {

struct LineSnapshot {
  std::string text;
  std::size_t cursor = 0;
};

class UndoLog {
 public:
  void record(std::string_view text, std::size_t cursor) {
    steps_.push_back(LineSnapshot{std::string(text), cursor});
  }
  // Forgets the newest step: the edit it was kept for changed nothing.
  void drop_newest() { steps_.pop_back(); }
  bool empty() const { return steps_.empty(); }
  // The newest step; the log must not be empty.
  const LineSnapshot& newest() const { return steps_.back(); }
  // Takes out the newest step; the log must not be empty.
  LineSnapshot take_newest() {
    LineSnapshot step = std::move(steps_.back());
    steps_.pop_back();
    return step;
  }
  void clear() { steps_.clear(); }

 private:
  std::vector<LineSnapshot> steps_;
};

}  // namespace velmoran
