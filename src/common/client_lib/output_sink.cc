#include "common/client_lib/output_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmoran {

bool OutputFailure::reader_gone() const { return error_number == EPIPE; }

ErrorCode OutputFailure::code() const {
  return ErrorCode::IoError(std::string("writing to the standard output failed: ") +
                            std::strerror(error_number));
}

OutputSink::OutputSink() : failure_(std::make_shared<std::optional<OutputFailure>>()) {}

Result<void> OutputSink::write(std::string_view text) const {
  if (buffer_ != nullptr) {
    buffer_->append(text);
    return {};
  }
  TRY(status());
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return {};
  // Without a reason from the system the stream still failed: call it an I/O error.
  *failure_ = OutputFailure{errno != 0 ? errno : EIO};
  return status();
}

std::optional<OutputFailure> OutputSink::failure() const {
  return failure_ ? *failure_ : std::nullopt;
}

Result<void> OutputSink::status() const {
  if (std::optional<OutputFailure> failed = failure()) return fail(failed->code());
  return {};
}

}  // namespace velmoran
