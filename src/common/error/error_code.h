// The one failure value of the client: a code of the server's table with its message.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "common/text/result.h"

namespace velmoran {

enum class ErrorKind : std::uint16_t {
#define VELMORAN_ERROR_CODE(number, name, has_message, before, after) name = number,
#include "common/error/error_codes.def"
#undef VELMORAN_ERROR_CODE
};

inline constexpr int kErrorKindCount = 248;

class ErrorCode {
 public:
  // The message of a kind that carries none (RaftNotLeaderError, RaftCheckpointRetry) is dropped.
  ErrorCode(ErrorKind kind, std::string message);

#define VELMORAN_ERROR_CODE(number, name, has_message, before, after) \
  static ErrorCode name(std::string message = {}) {                   \
    return ErrorCode(ErrorKind::name, std::move(message));            \
  }
#include "common/error/error_codes.def"
#undef VELMORAN_ERROR_CODE

  ErrorKind kind() const { return kind_; }
  int number() const { return static_cast<int>(kind_); }
  const std::string& message() const { return message_; }

  friend bool operator==(const ErrorCode&, const ErrorCode&) = default;

 private:
  ErrorKind kind_;
  std::string message_;
};

// The variant's name exactly as in the table, e.g. "SessionNotFound".
std::string_view error_kind_name(ErrorKind kind);
bool error_kind_has_message(ErrorKind kind);

// The display text: the fixed text with the message inserted unchanged.
void error_code_display(const ErrorCode& code, std::string& sink);
std::string error_code_to_string(const ErrorCode& code);

// The debug text: the name, then the message as an escaped, quoted text in parentheses;
// the bare name for the two kinds without a message.
void error_code_debug(const ErrorCode& code, std::string& sink);
std::string error_code_debug(const ErrorCode& code);

// Writes the debug text, so that a failed test expectation shows which code it met.
std::ostream& operator<<(std::ostream& out, const ErrorCode& code);

}  // namespace velmoran
