// Whole milliseconds elapsed on the monotonic clock, for the timing lines of a statement.
#pragma once

#include <chrono>
#include <cstdint>

namespace velmoran {

class ElapsedTimer {
 public:
  // Started now.
  ElapsedTimer() : start_(std::chrono::steady_clock::now()) {}

  // Whole milliseconds since the start, rounded down; never decreases between calls.
  std::uint64_t elapsed_ms() const;

 private:
  std::chrono::steady_clock::time_point start_;
};

// A timer started now.
inline ElapsedTimer timer_new() { return ElapsedTimer(); }

inline std::uint64_t timer_elapsed_ms(const ElapsedTimer& timer) { return timer.elapsed_ms(); }

}  // namespace velmoran
