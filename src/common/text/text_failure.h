// A failure told in words alone, for the readers whose callers show or wrap the text as it
// stands: the Arrow file reader and the program's own files and terminal.
#pragma once

#include <fmt/format.h>

#include <string>
#include <utility>

#include "common/text/result.h"

namespace velmoran {

class TextFailure {
 public:
  explicit TextFailure(std::string text) : text_(std::move(text)) {}

  // The text is built as fmt builds it, so that numbers need no casts or conversions:
  //   return TextFailure::failure("buffer {} of column {} is truncated", index, column);
  template <typename... Args>
  static Failure<TextFailure> failure(fmt::format_string<Args...> format, Args&&... args) {
    return fail(TextFailure(fmt::format(format, std::forward<Args>(args)...)));
  }

  const std::string& text() const& { return text_; }
  std::string text() && { return std::move(text_); }

  friend bool operator==(const TextFailure&, const TextFailure&) = default;

 private:
  std::string text_;
};

template <typename T>
using TextResult = Result<T, TextFailure>;

}  // namespace velmoran
