// A failure of the data-frame reader of Arrow IPC results, in the thirteen kinds that the
// conversion into ErrorCode tells apart.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace velmoran {

enum class FrameErrorKind {
  ColumnNotFound,
  ComputeError,
  Duplicate,
  InvalidOperation,
  Io,  // an input/output failure with an optional message
  NoData,
  OutOfBounds,
  SchemaFieldNotFound,
  SchemaMismatch,
  ShapeMismatch,
  StringCacheMismatch,
  StructFieldNotFound,
  Context,  // an inner failure with the message of the step that met it
};

class FrameError {
 public:
  static FrameError ColumnNotFound(std::string message);
  static FrameError ComputeError(std::string message);
  static FrameError Duplicate(std::string message);
  static FrameError InvalidOperation(std::string message);
  static FrameError NoData(std::string message);
  static FrameError OutOfBounds(std::string message);
  static FrameError SchemaFieldNotFound(std::string message);
  static FrameError SchemaMismatch(std::string message);
  static FrameError ShapeMismatch(std::string message);
  static FrameError StringCacheMismatch(std::string message);
  static FrameError StructFieldNotFound(std::string message);
  // `io_error` is the display text of the operating system's failure.
  static FrameError Io(std::string io_error, std::optional<std::string> message = std::nullopt);
  static FrameError Context(FrameError inner, std::string message);

  FrameError(const FrameError&) = default;
  FrameError(FrameError&&) noexcept = default;
  // Takes its argument by value so that the error it replaces goes through the destructor.
  FrameError& operator=(FrameError other) noexcept;
  // Releases a chain of contexts one link after another: the implicit destructor would take
  // one stack frame per link, and a chain is as long as its builder made it.
  ~FrameError();

  FrameErrorKind kind() const { return kind_; }
  // The message of the eleven plain kinds, the context's message, or the Io kind's optional one.
  const std::optional<std::string>& message() const { return message_; }
  // The operating system's failure text; empty but for Io.
  const std::string& io_error() const { return io_error_; }
  // The failure a Context wraps; null for every other kind.
  const FrameError* inner() const { return inner_.get(); }

 private:
  FrameError(FrameErrorKind kind, std::optional<std::string> message);

  FrameErrorKind kind_;
  std::optional<std::string> message_;
  std::string io_error_;
  std::shared_ptr<FrameError> inner_;  // shared: an error is immutable once built
};

// The diagnostic form: «ColumnNotFound("x")», «Io { error: "…", msg: None }»,
// «Context { error: ShapeMismatch("x"), msg: "reading column a" }».
void append_frame_error_debug(std::string& out, const FrameError& error);
std::string frame_error_debug(const FrameError& error);

}  // namespace velmoran
