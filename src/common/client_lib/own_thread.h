// A step that must not hold the client for ever, run on a thread of its own and waited for at
// most a time limit: the waits on gRPC that no answer of the server ends.
#pragma once

#include <chrono>
#include <functional>

namespace velmoran {

enum class OwnThreadRun {
  Finished,     // the step ended within the limit
  Overran,      // the step still ran at the limit: its thread is left to end by itself, at the
                // latest with the process
  NoThread,     // no thread could start (the address space is exhausted): the step never ran
  OutOfMemory,  // the step ran out of memory within the limit, and did not finish its work
};

// Runs `step` on a thread of its own and waits for it at most `limit`, beside starting the
// thread and, once the step has ended, joining it. The step must own what it touches, since it
// may outlive the call; where no thread starts it is dropped unrun.
OwnThreadRun run_on_own_thread(std::function<void()> step, std::chrono::milliseconds limit);

}  // namespace velmoran
