// What one row of a result table may hold, and where the writers of cell texts stop.
#pragma once

#include <cstddef>
#include <string>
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

// Appends a text of the answer to a writer's text, cut where it passes kCellTextCap by one
// byte: the rest would make no difference, the text being refused whole.
inline void append_cell_text(std::string& out, std::string_view text) {
  if (cell_text_full(out)) return;
  out.append(text.substr(0, kCellTextCap + 1 - out.size()));
}

// How far past kCellTextCap a writer's text may reach when it stops. Every loop of the writers
// over the answer's items or characters looks at cell_text_full before each, and every text of
// the answer is cut (append_cell_text, or an escape or a repair given the cap as its stop).
// Past the cap a writer then writes only marks of a fixed size: the one that crossed it (at
// most a pretty catalog line's indentation, 4 bytes for each record, list or tuple open, about
// 7 KiB at the decoders' deepest), the rest of the item it is in (an edge key's names and
// numbers, some 200 bytes) and what closes each level of nesting around it (at most 22 bytes,
// a path with properties; values nest at most 1,024 levels, the MessagePack budget, the
// deepest of the decoders). That is some 30 KiB; the bound is one piece of the table.
inline constexpr std::size_t kCellTextStopSlack = std::size_t{4} << 20;

}  // namespace velmoran
