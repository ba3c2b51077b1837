// How deep the display of protobuf result values follows nested values.
#pragma once

namespace velmoran {

// The protobuf decoder accepts messages nested at most 100 levels below the top-level
// message, so a decoded value always shows in full; one built deeper by hand shows "..." below
// this depth. (Catalog records print in full at any depth: other decoders nest deeper.)
inline constexpr int kPrintNestingLimit = 100;

}  // namespace velmoran
