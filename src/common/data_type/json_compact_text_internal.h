// Where the compact text writer stops writing, superseded members included.
#pragma once

#include <cstddef>

namespace velmoran {

// The most bytes that a text holding `superseded` bytes of members that a repeated name
// superseded may hold before the writer writes nothing more: kCellTextCap beyond them, so that
// what stays of the text is full where the tree's text is, but at most twice the room of a row,
// past the cap. Without that bound, objects nested in the latest value of a repeated name could
// each keep a superseded value as long as the cap.
std::size_t compact_text_stop(std::size_t superseded);

}  // namespace velmoran
