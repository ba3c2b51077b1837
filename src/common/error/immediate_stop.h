// The one fault that ends the run at once: a message on the standard error stream and exit
// status 101, without the "Error: " report and without a logout. It is thrown where the
// fault is met and caught only in main, so that unwinding releases whatever is open (the
// channel of a session, the line editor) on the way out.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace velmoran {

inline constexpr int kImmediateStopExitStatus = 101;

class ImmediateStop : public std::exception {
 public:
  explicit ImmediateStop(std::string message) : message_(std::move(message)) {}

  // The text written to the standard error stream, without a line end.
  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace velmoran
