#include "main/fatal_end.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "support/address_sanitizer_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::kAddressSanitizer;

constexpr const char* kNoMemoryLine = "^error: not enough memory: the gRPC library cannot go on\n$";

// errno as an allocation that has just failed leaves it, or as anything else does.
void set_errno(int value) {
  errno = value;
  // The handler reads it: no store may move past the fault.
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// A read of the page at 16, as through a null pointer to a structure; the address is read at
// run time, so that no compiler sees a null pointer.
void read_near_null() {
  static const volatile std::uintptr_t near_null = 16;
  (void)*reinterpret_cast<const volatile int*>(near_null);
}

struct Case {
  std::string name;
  std::function<void()> end;
  std::string line;  // a regular expression of all of stderr
};

// Every end the client cannot report goes out with one line and the status of a failed run.
TEST(FatalEndDeathTest, EachEndLeavesItsLineAndStatusOne) {
  std::vector<Case> cases = {
      {"an abort after an allocation failed",
       [] {
         set_errno(ENOMEM);
         std::abort();
       },
       kNoMemoryLine},
      {"an abort on a failed check",
       [] {
         set_errno(0);
         std::abort();
       },
       "^error: aborted: a check failed inside the client or the gRPC library\n$"},
      {"std::terminate", [] { std::terminate(); },
       "^error: terminated: a failure reached a step that cannot report it\n$"},
  };
  // AddressSanitizer keeps the faults, with its own report.
  const std::string fault_line =
      kAddressSanitizer ? "AddressSanitizer: SEGV"
                        : "^error: crashed \\(SIGSEGV\\): an invalid memory access, or no memory "
                          "left to grow the stack\n$";
  cases.push_back({"a fault",
                   [] {
                     set_errno(0);
                     read_near_null();
                   },
                   fault_line});
  cases.push_back({"a null access after an allocation failed",
                   [] {
                     set_errno(ENOMEM);
                     read_near_null();
                   },
                   kAddressSanitizer ? "AddressSanitizer: SEGV" : kNoMemoryLine});
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          give_fatal_ends_their_line();
          c.end();
        },
        ::testing::ExitedWithCode(1), c.line)
        << c.name;
  }
}

}  // namespace
}  // namespace velmoran
