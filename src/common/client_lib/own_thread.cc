#include "common/client_lib/own_thread.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace velmoran {
namespace {

// Shared by the caller and the step's thread, which may outlive the caller's wait.
struct StepEnd {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool out_of_memory = false;
};

std::thread start_step(std::function<void()> step, const std::shared_ptr<StepEnd>& end) {
  return std::thread([step = std::move(step), end] {
    // A failure left to leave the thread would end the process.
    bool out_of_memory = false;
    try {
      step();
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
    const std::lock_guard lock(end->mutex);
    end->done = true;
    end->out_of_memory = out_of_memory;
    end->ended.notify_all();
  });
}

}  // namespace

OwnThreadRun run_on_own_thread(std::function<void()> step, std::chrono::milliseconds limit) {
  std::shared_ptr<StepEnd> end;
  std::thread thread;
  // A thread's stack and its state are mapped like any memory: under an address-space limit
  // they are the first thing that cannot be had.
  try {
    end = std::make_shared<StepEnd>();
    thread = start_step(std::move(step), end);
  } catch (const std::system_error&) {
    return OwnThreadRun::NoThread;
  } catch (const std::bad_alloc&) {
    return OwnThreadRun::NoThread;
  }
  std::unique_lock lock(end->mutex);
  if (!end->ended.wait_for(lock, limit, [&end] { return end->done; })) {
    thread.detach();
    return OwnThreadRun::Overran;
  }
  const bool out_of_memory = end->out_of_memory;
  lock.unlock();
  thread.join();
  return out_of_memory ? OwnThreadRun::OutOfMemory : OwnThreadRun::Finished;
}

}  // namespace velmoran
