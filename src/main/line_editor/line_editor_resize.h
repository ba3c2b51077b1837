// Tells the line editor that the terminal changed its size. The signal may reach any thread
// of the process, the network's among them, so its handler only writes a byte to a pipe that
// the editor waits on beside its input.
#pragma once

#include <signal.h>

namespace velmoran {

class ResizeWatch {
 public:
  // Watches while the object lives; without a pipe or a handler, descriptor() is -1 and the
  // next line drawn still takes the new size.
  static ResizeWatch start();
  ~ResizeWatch();
  ResizeWatch(ResizeWatch&& other) noexcept;
  ResizeWatch& operator=(ResizeWatch&&) = delete;
  ResizeWatch(const ResizeWatch&) = delete;
  ResizeWatch& operator=(const ResizeWatch&) = delete;

  // Readable once the size changed.
  int descriptor() const { return read_end_; }
  // Empties the pipe, for the next change.
  void clear() const;

 private:
  ResizeWatch(int read_end, const struct sigaction& saved) : read_end_(read_end), saved_(saved) {}

  int read_end_ = -1;
  struct sigaction saved_ = {};
};

}  // namespace velmoran
