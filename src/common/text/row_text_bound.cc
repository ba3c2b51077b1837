#include "common/text/row_text_bound.h"

#include <utility>

namespace velmoran {

void grow_long_text(std::string& text) {
  std::size_t room = kCellTextRoom;
  while (room / 2 >= 2 * text.size()) room /= 2;
  // Into a string of its own, whose room is then exactly that: a string asked for more room
  // takes at least twice what it had.
  std::string grown;
  grown.reserve(room);
  grown.append(text);
  text.swap(grown);
}

}  // namespace velmoran
