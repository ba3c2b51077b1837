// The one failure of every JSON read: a text with the line and column where it was found.
// Readers pass it up unchanged; only an error without a position yet is given one on the way.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "common/text/result.h"

namespace velmoran {

struct JsonError {
  std::string text;
  std::size_t line = 0;    // counted from 1; 0 while the error has no position
  std::size_t column = 0;  // bytes of the line up to and including the position; 0 before its first
  friend bool operator==(const JsonError&, const JsonError&) = default;
};

template <typename T>
using JsonResult = Result<T, JsonError>;

// A failed result built out of line, so that the frames of readers that recurse through
// nested input hold no copies of the error.
template <typename T>
[[gnu::noinline]] JsonResult<T> json_failed(JsonError&& error) {
  return fail(std::move(error));
}

// The written form: Error("text", line: L, column: C), the text quoted as a debug text.
std::string json_error_written(const JsonError& error);
// The display form: "text at line L column C", or the text alone for an error without a
// position.
std::string json_error_display(const JsonError& error);

}  // namespace velmoran
