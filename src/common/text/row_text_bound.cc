#include "common/text/row_text_bound.h"

#include "common/memory/allocation_failure.h"

namespace velmoran {
namespace {

// Into a string of its own, whose room is then exactly `room`: a string asked for more room
// takes at least twice what it had.
void move_into_room(std::string& text, std::size_t room) {
  std::string moved;
  moved.reserve(room);
  moved.append(text);
  text.swap(moved);
}

}  // namespace

void grow_long_text(std::string& text) {
  on_allocation_failure([&] { move_into_room(text, kCellTextRoom); },
                        [&] { move_into_room(text, 2 * text.capacity()); });
}

}  // namespace velmoran
