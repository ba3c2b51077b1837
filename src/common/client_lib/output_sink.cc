#include "common/client_lib/output_sink.h"

namespace velmoran {

void OutputSink::write(std::string_view text) const {
  if (buffer_ != nullptr) {
    buffer_->append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace velmoran
