#include "main/line_editor/line_editor_kill_ring.h"

#include <gtest/gtest.h>

#include <string>

#include "main/line_editor/line_editor_line_limit.h"

namespace velmoran {
namespace {

TEST(KillRing, AnEntryHoldsNoMoreThanALine) {
  KillRing ring;
  ring.kill(std::string(kMaxLineBytes - 1, 'a'), KillDirection::Forward, false);
  ring.kill("b", KillDirection::Forward, true);
  // Joined, the entry would outgrow a line: the kill starts an entry of its own.
  ring.kill("c", KillDirection::Backward, true);
  ring.kill("d", KillDirection::Backward, true);
  // Longer than a line on its own: not kept.
  ring.kill(std::string(kMaxLineBytes + 1, 'e'), KillDirection::Forward, false);
  EXPECT_EQ(ring.yank(), "dc");
  EXPECT_EQ(ring.rotate(), std::string(kMaxLineBytes - 1, 'a') + "b");
  EXPECT_EQ(ring.rotate(), "dc");
}

TEST(KillRing, LooksAheadWithoutMoving) {
  KillRing ring;
  EXPECT_EQ(ring.newest(), "");
  EXPECT_EQ(ring.next_older(), "");
  ring.kill("old", KillDirection::Forward, false);
  ring.kill("new", KillDirection::Forward, false);
  EXPECT_EQ(ring.newest(), "new");
  EXPECT_EQ(ring.next_older(), "old");
  EXPECT_EQ(ring.rotate(), "old");
  EXPECT_EQ(ring.next_older(), "new");
  EXPECT_EQ(ring.newest(), "new");
  EXPECT_EQ(ring.yank(), "new");
  EXPECT_EQ(ring.next_older(), "old");
}

}  // namespace
}  // namespace velmoran
