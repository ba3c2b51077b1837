/*
 * Checks which entries the history keeps, that the oldest goes first at capacity, and how the
 * count of unsynced additions changes.
 */
#include "main/line_editor/line_editor_history.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

using testing::ElementsAre;

TEST(EditorHistory, SkipsEmptyAndRepeatedNewestEntries) {
  EditorHistory history;
  EXPECT_FALSE(history.add(""));
  EXPECT_TRUE(history.add("a;"));
  EXPECT_FALSE(history.add("a;"));
  EXPECT_TRUE(history.add("b;"));
  // A repeat of an older entry, not the newest, is kept.
  EXPECT_TRUE(history.add("a;"));
  EXPECT_THAT(history.entries(), ElementsAre("a;", "b;", "a;"));
  EXPECT_EQ(history.added_since_sync(), 3u);
  history.mark_synced();
  EXPECT_EQ(history.added_since_sync(), 0u);
}

TEST(EditorHistory, KeepsTheNewestHundred) {
  EditorHistory history;
  // Adding 0 through 100 makes 101 entries, so "0" is dropped, yet all 101 count as added.
  for (int i = 0; i <= 100; ++i) history.add(std::to_string(i));
  ASSERT_EQ(history.entries().size(), kHistoryCapacity);
  EXPECT_EQ(history.entries().front(), "1");
  EXPECT_EQ(history.entries().back(), "100");
  EXPECT_EQ(history.added_since_sync(), 101u);
}

}  // namespace
}  // namespace velmoran
