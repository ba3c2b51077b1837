/*
 * Grows long cell texts by fixed half steps, and appends long texts cut one byte past
 * kCellTextCap.
 */
#include "common/text/row_text_bound.h"

namespace velmoran {

std::size_t long_text_room(std::size_t size) {
  std::size_t room = kLongCellText;
  while (room < size) room += room / 2;
  return room > kCellTextRoom / 2 ? kCellTextRoom : room;
}

void grow_long_text(std::string& text, std::size_t size) {
  std::string moved;
  moved.reserve(long_text_room(size));
  moved.append(text);
  text.swap(moved);
}

void append_long_cell_text(std::string& out, std::string_view text) {
  if (cell_text_full(out)) return;
  // The text is not full here, so out.size() is at most kCellTextCap and the length stays
  // positive.
  text = text.substr(0, kCellTextCap + 1 - out.size());
  if (text.size() > kTextBetweenLooks &&
      out.size() + text.size() > std::max(out.capacity(), kLongCellText)) {
    grow_long_text(out, out.size() + text.size());
  }
  out.append(text);
}

}  // namespace velmoran
