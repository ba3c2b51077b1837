/*
 * Builds the memory-quota error for a batch row whose printed text passes its bound.
 */
#include "common/client_lib/batch_context.h"

#include <fmt/format.h>

namespace velmoran {

ErrorCode row_text_overflow_error(const RowTextOverflow& overflow) {
  // Row 0 is the header; other rows keep their number.
  const std::string row =
      overflow.row == 0 ? "the header row" : fmt::format("row {}", overflow.row);
  return ErrorCode::MemoryQuotaExceeded(fmt::format(
      "{} of the batch prints more than {} bytes, the most a row may hold", row, overflow.bound));
}

}  // namespace velmoran
