#include "common/client_lib/elapsed_timer.h"

namespace velmoran {

std::uint64_t ElapsedTimer::elapsed_ms() const {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  // The clock is monotonic, so the difference is never negative.
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace velmoran
