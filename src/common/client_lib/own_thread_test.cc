#include "common/client_lib/own_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <new>
#include <thread>

namespace velmoran {
namespace {

using std::chrono::milliseconds;

TEST(OwnThread, StepThatEndsWithinTheLimitHasRunOnAnotherThread) {
  std::thread::id ran_on;
  const OwnThreadRun run =
      run_on_own_thread([&ran_on] { ran_on = std::this_thread::get_id(); }, milliseconds(60000));
  EXPECT_EQ(run, OwnThreadRun::Finished);
  EXPECT_NE(ran_on, std::thread::id());
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

// An allocation that fails on the step's thread is told, not left to end the process there.
TEST(OwnThread, StepThatRunsOutOfMemoryIsToldSo) {
  const OwnThreadRun run = run_on_own_thread([] { throw std::bad_alloc(); }, milliseconds(60000));
  EXPECT_EQ(run, OwnThreadRun::OutOfMemory);
}

// A step that never ends within the limit is left running, and what it owns stays valid after
// the call has returned.
TEST(OwnThread, StepStillRunningAtTheLimitIsLeftToEndByItself) {
  auto release = std::make_shared<std::promise<void>>();
  auto left = std::make_shared<std::promise<int>>();
  std::future<int> result = left->get_future();
  const OwnThreadRun run = run_on_own_thread(
      [released = release->get_future().share(), left] {
        released.wait();
        left->set_value(7);
      },
      milliseconds(20));
  EXPECT_EQ(run, OwnThreadRun::Overran);
  release->set_value();
  EXPECT_EQ(result.get(), 7);
}

}  // namespace
}  // namespace velmoran
