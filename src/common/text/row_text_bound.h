// What one row of a result table may hold, and where the writers of cell texts stop.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmoran {

// The most bytes that the cell texts of one row of a result table may hold. No terminal
// table shows a row this long, and it bounds what one row costs however far its texts
// outgrow the bytes they come from (a label shown for every key, the indentation of a deeply
// nested catalog record).
inline constexpr std::size_t kRowTextBound = std::size_t{256} << 20;

// What a table holds before its open row: the rows it keeps below its budget.
inline constexpr std::size_t kHeldTextSlack = std::size_t{4} << 20;

// The writers of value texts write nothing more into a text longer than this. A table's text
// is the rows it keeps and the open row, so a text this long holds a row past kRowTextBound,
// which the table refuses: a writer that stops never leaves a shortened cell to be shown.
inline constexpr std::size_t kCellTextCap = kRowTextBound + kHeldTextSlack;

inline bool cell_text_full(std::string_view text) { return text.size() > kCellTextCap; }

}  // namespace velmoran
