#include "main/line_editor/line_editor_undo.h"

#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

TEST(UndoLog, ForgetsTheOldestStepsBeyondItsBudget) {
  // Four such steps and their own sizes are just over the budget: three are kept.
  const std::size_t line_bytes = kUndoBudgetBytes / 4;
  UndoLog log;
  for (char c = 'a'; c <= 'f'; ++c) log.record(LineSnapshot{std::string(line_bytes, c), 0});
  // A step taken back makes room again.
  EXPECT_EQ(log.take_newest().text.front(), 'f');
  log.record(LineSnapshot{std::string(line_bytes, 'g'), 0});
  std::string kept;
  while (!log.empty()) kept += log.take_newest().text.front();
  EXPECT_EQ(kept, "ged");
  // A step beyond the budget on its own is not kept.
  log.record(LineSnapshot{std::string(kUndoBudgetBytes, 'h'), 0});
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace velmoran
