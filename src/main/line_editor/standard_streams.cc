#include "main/line_editor/standard_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace velmoran {
namespace {

constexpr int kClosed = -1;

int descriptor_flags(int descriptor) { return fcntl(descriptor, F_GETFD); }

// open() takes the lowest free number, which is `descriptor` itself when the lower ones are
// in use; visiting them in increasing order keeps that true. Close-on-exec marks the
// descriptor as not inherited (see reopen_missing_standard_streams).
void open_null_device_on(int descriptor) {
  const int access = descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY;
  const int opened = open("/dev/null", access | O_CLOEXEC);
  if (opened >= 0 && opened != descriptor) {
    dup3(opened, descriptor, O_CLOEXEC);
    close(opened);
  }
}

}  // namespace

void claim_closed_standard_streams() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (descriptor_flags(descriptor) == kClosed) open_null_device_on(descriptor);
  }
}

MissingStandardStreams reopen_missing_standard_streams() {
  MissingStandardStreams missing;
  bool* notes[] = {&missing.input, &missing.output, &missing.error};
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    const int flags = descriptor_flags(descriptor);
    if (flags != kClosed && (flags & FD_CLOEXEC) == 0) continue;
    *notes[descriptor] = true;
    if (flags == kClosed) open_null_device_on(descriptor);
  }
  return missing;
}

void write_to_standard_error(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace velmoran
