// Runs a piece of a test on a thread of a given stack, so that the deepest input a decoder
// admits shows what it needs: half of the usual 8 MiB for a wide margin whatever the
// sanitizers add to each frame, or the figure stated for the deepest catalog answer.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

#include "support/address_sanitizer_test_util.h"

namespace velmoran::testing {

inline constexpr std::size_t kHalfStack = std::size_t{4} << 20;

// What the deepest catalog answer that the MessagePack budget admits takes to decode and print,
// with a margin (ARCHITECTURE.md): the decoder's frames under the sanitizers are twice as large.
#if VELMORAN_ADDRESS_SANITIZER
inline constexpr std::size_t kDeepestCatalogStack = std::size_t{3} << 20;
#else
inline constexpr std::size_t kDeepestCatalogStack = std::size_t{3} << 19;
#endif

inline void run_on_stack(std::size_t stack_size, const std::function<void()>& job) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const int created =
      pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&job));
  EXPECT_EQ(created, 0);
  if (created == 0) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

inline void run_on_half_stack(const std::function<void()>& job) { run_on_stack(kHalfStack, job); }

}  // namespace velmoran::testing
