// Runs a piece of a test on a thread with half of the usual 8 MiB stack, so that the deepest
// input a decoder admits shows a wide margin whatever the sanitizers add to each frame.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace velmoran::testing {

inline constexpr std::size_t kHalfStack = std::size_t{4} << 20;

inline void run_on_half_stack(const std::function<void()>& job) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kHalfStack);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  EXPECT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&job)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace velmoran::testing
