// Where a run's gRPC calls begin, as the run itself sees it. What gRPC allocates on the
// client's thread varies from run to run with the timing of its other threads, so the k-th
// allocation is not the same step in every run: a sweep that asks in which call a refusal fell
// must ask the run that refused it. Each call's ClientContext is made as the call begins, on
// the thread that makes the call, and gRPC tells its making to hooks of the process's own.
#pragma once

#include <grpcpp/client_context.h>

#include <cstdint>

#include "common/memory/batch_budget.h"

namespace velmoran::testing {

// The calls begun on this thread while it lives, and those among them begun before `budget`
// refused its first allocation. It allocates nothing, so that it moves no count of the budget.
class CallsBegun {
 public:
  explicit CallsBegun(const BatchBudget& budget) : budget_(budget), outer_(recording()) {
    install_hooks();
    recording() = this;
  }
  ~CallsBegun() { recording() = outer_; }
  CallsBegun(const CallsBegun&) = delete;
  CallsBegun& operator=(const CallsBegun&) = delete;

  std::uint64_t all() const { return all_; }
  std::uint64_t before_refusal() const { return before_refusal_; }

 private:
  class Hooks final : public grpc::ClientContext::GlobalCallbacks {
   public:
    void DefaultConstructor(grpc::ClientContext*) override {
      if (CallsBegun* calls = recording()) calls->begun();
    }
    void Destructor(grpc::ClientContext*) override {}
  };

  static CallsBegun*& recording() {
    thread_local CallsBegun* calls = nullptr;
    return calls;
  }

  // gRPC takes its hooks once in a process and keeps them for good: they are never freed.
  static void install_hooks() {
    static Hooks* const hooks = [] {
      auto* made = new Hooks;
      grpc::ClientContext::SetGlobalCallbacks(made);
      return made;
    }();
    static_cast<void>(hooks);
  }

  void begun() {
    ++all_;
    if (budget_.refused() == 0) ++before_refusal_;
  }

  const BatchBudget& budget_;
  CallsBegun* outer_;
  std::uint64_t all_ = 0;
  std::uint64_t before_refusal_ = 0;
};

}  // namespace velmoran::testing
