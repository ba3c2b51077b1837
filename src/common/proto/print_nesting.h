// How deep the printers follow nested messages.
#pragma once

namespace velmoran {

// The decoder accepts messages nested at most 100 levels below the top-level message; the
// printers follow no deeper, so no input of any origin can exhaust the stack. A message below
// this depth prints as "...".
inline constexpr int kPrintNestingLimit = 100;

}  // namespace velmoran
