// Why a protobuf message could not be decoded, and in which field of which message.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text/result.h"

namespace velmoran {

struct DecodeFailurePathEntry {
  std::string_view message;  // a message name, e.g. "VidMsg"
  std::string_view field;    // one of its field names, e.g. "label"
  friend bool operator==(const DecodeFailurePathEntry&, const DecodeFailurePathEntry&) = default;
};

class DecodeFailure {
 public:
  explicit DecodeFailure(std::string description) : description_(std::move(description)) {}

  // Names must outlive the failure (they are the literal names of the messages).
  void add_path(std::string_view message, std::string_view field) {
    path_.push_back({message, field});
  }

  const std::string& description() const { return description_; }
  // Innermost field first.
  const std::vector<DecodeFailurePathEntry>& path() const { return path_; }

  // "failed to decode Protobuf message: " then "{message}.{field}: " per path entry, then
  // the description.
  std::string text() const;

  friend bool operator==(const DecodeFailure&, const DecodeFailure&) = default;

 private:
  std::string description_;
  std::vector<DecodeFailurePathEntry> path_;
};

template <typename T>
using DecodeResult = Result<T, DecodeFailure>;

}  // namespace velmoran
