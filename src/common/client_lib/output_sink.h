// Where the session operations write their texts for the standard output stream. Tests hand
// in a string to capture them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace velmoran {

class OutputSink {
 public:
  // Writes to the standard output stream.
  OutputSink() = default;
  // Appends to `buffer`, which must outlive the sink.
  explicit OutputSink(std::string& buffer) : buffer_(&buffer) {}

  // Writes `text` in one call and flushes it, so that it reaches the terminal before the next
  // network wait. Output errors are ignored.
  void write(std::string_view text) const;

 private:
  std::string* buffer_ = nullptr;
};

}  // namespace velmoran
