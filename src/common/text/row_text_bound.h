// What one row of a result table may hold, and where the writers of cell texts stop.
#pragma once

#include <cstddef>
#include <string>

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

// What a writer writes at most between two looks at cell_text_full, one text of the answer
// copied whole aside, and so how far it passes kCellTextCap; the room of a text as far as the
// writers go.
inline constexpr std::size_t kTextBetweenLooks = std::size_t{4} << 20;
inline constexpr std::size_t kCellTextRoom = kCellTextCap + kTextBetweenLooks;

// Up to this a text grows as strings do, by doubling its buffer when it is full, so a short
// text takes only about what it uses.
inline constexpr std::size_t kLongCellText = std::size_t{16} << 20;

// A longer text, at a look once less than kTextBetweenLooks is left, is moved once into the
// room of kCellTextRoom, where it grows to the cap in place: doubling when full, a text near
// the cap would be copied into a buffer twice its size, the two together costing twice the
// row. Left untouched until written, the room costs address space only. Where that cannot be
// had (a cap on the process), the text doubles as a string would once full, or fails to
// allocate as it would then.
[[gnu::noinline]] void grow_long_text(std::string& text);

inline void grow_long_text_at_a_look(std::string& text) {
  if (text.size() > kLongCellText && text.capacity() - text.size() < kTextBetweenLooks &&
      text.capacity() < kCellTextRoom && text.size() <= kCellTextCap) [[unlikely]] {
    grow_long_text(text);
  }
}

// Whether a writer is to write nothing more into `text`: each writer's look is also where a
// long text grows (grow_long_text_at_a_look).
inline bool cell_text_full(std::string& text) {
  grow_long_text_at_a_look(text);
  return text.size() > kCellTextCap;
}

}  // namespace velmoran
