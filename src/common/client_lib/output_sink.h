// Where the session operations write their texts for the standard output stream. Tests hand
// in a string to capture them.
#pragma once

#include <cstdint>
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
  // first write that failed, and of where the output stands.
  OutputSink();
  // Appends to `buffer`, which must outlive the sink; this never fails. The buffer is where
  // the output stands, and the sink takes no memory of its own.
  explicit OutputSink(std::string& buffer) : buffer_(&buffer) {}

  // Writes `text` in one call and flushes it, so that it reaches the terminal before the next
  // network wait. Once a write has failed, every later one writes nothing and fails the same
  // way: the output of a run that lost its reader ends there.
  Result<void> write(std::string_view text) const;

  // The bytes written so far: where the writes of a step begin.
  std::uint64_t written() const;
  // Ends with a line feed the line that the writes past the first `written_before` bytes left
  // open.
  // A table cut short by a failure stops inside a row, and the line that tells the failure is
  // to begin a line of its own; a line already open before them (the shell's prompt) is not
  // theirs to end.
  Result<void> end_line_open_since(std::uint64_t written_before) const;

  // The first write that failed, if one did.
  std::optional<OutputFailure> failure() const;
  // That failure's code, for the loops that stop once the output has failed.
  Result<void> status() const;

 private:
  struct Record {
    std::optional<OutputFailure> failure;
    std::uint64_t written = 0;
    bool line_open = false;  // the last byte written was no line feed
  };

  bool line_open() const;

  std::string* buffer_ = nullptr;
  std::shared_ptr<Record> record_;  // of the standard output stream only
};

}  // namespace velmoran
