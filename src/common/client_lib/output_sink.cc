/*
 * Writes text either into a caller's string or to the standard output, flushing each write there.
 * A sink on the standard output keeps, in a record shared with its copies, the bytes written,
 * whether the last line is open and the first failure, after which every later write fails the
 * same way.
 */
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

OutputSink::OutputSink() : record_(std::make_shared<Record>()) {}

Result<void> OutputSink::write(std::string_view text) const {
  if (buffer_ != nullptr) {
    buffer_->append(text);
    return {};
  }
  TRY(status());
  // Cleared so that a reason left over from an earlier call is not taken as this write's.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) {
    record_->written += text.size();
    // An empty text leaves the line as it stood, so writing "" after "| a" keeps it open.
    if (!text.empty()) record_->line_open = text.back() != '\n';
    return {};
  }
  // Without a reason from the system the stream still failed: call it an I/O error.
  record_->failure = OutputFailure{errno != 0 ? errno : EIO};
  return status();
}

std::uint64_t OutputSink::written() const {
  return buffer_ != nullptr ? buffer_->size() : record_->written;
}

bool OutputSink::line_open() const {
  if (buffer_ != nullptr) return !buffer_->empty() && buffer_->back() != '\n';
  return record_->line_open;
}

Result<void> OutputSink::end_line_open_since(std::uint64_t written_before) const {
  // With "prompt> " written before the mark of 8 and nothing after, written() is still 8 and no
  // line feed is added.
  if (written() == written_before || !line_open()) return {};
  return write("\n");
}

std::optional<OutputFailure> OutputSink::failure() const {
  // A buffer sink has no record, so it never reports a failure.
  return record_ ? record_->failure : std::nullopt;
}

Result<void> OutputSink::status() const {
  if (std::optional<OutputFailure> failed = failure()) return fail(failed->code());
  return {};
}

}  // namespace velmoran
