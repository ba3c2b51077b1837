// Where the session operations write their texts for the standard output stream. Tests hand
// in a string to capture them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// A write to the standard output stream that failed.
struct OutputFailure {
  int error_number = 0;  // the operating system's reason

  // Whether the reader of the stream has gone (EPIPE): it wants nothing more, and no word
  // about it either.
  bool reader_gone() const;
  // IoError "writing to the standard output failed: {reason}".
  ErrorCode code() const;
};

class OutputSink {
 public:
  // Writes to the standard output stream. The sink and its copies share the record of the
  // first write that failed.
  OutputSink();
  // Appends to `buffer`, which must outlive the sink; this never fails.
  explicit OutputSink(std::string& buffer) : buffer_(&buffer) {}

  // Writes `text` in one call and flushes it, so that it reaches the terminal before the next
  // network wait. Once a write has failed, every later one writes nothing and fails the same
  // way: the output of a run that lost its reader ends there.
  Result<void> write(std::string_view text) const;

  // The first write that failed, if one did.
  std::optional<OutputFailure> failure() const;
  // That failure's code, for the loops that stop once the output has failed.
  Result<void> status() const;

 private:
  std::string* buffer_ = nullptr;
  std::shared_ptr<std::optional<OutputFailure>> failure_;
};

}  // namespace velmoran
