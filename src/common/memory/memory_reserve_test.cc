#include "common/memory/memory_reserve.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

namespace velmoran {
namespace {

// The address space the process maps now, from /proc/self/statm, read with no allocation that
// could map more in between.
std::size_t mapped_bytes() {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  char text[128] = {};
  const ssize_t got = fd < 0 ? -1 : read(fd, text, sizeof text - 1);
  if (fd >= 0) close(fd);
  if (got <= 0) return 0;
  return std::strtoull(text, nullptr, 10) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Given back, the reserve leaves its address space to the allocator, and only the first time.
TEST(MemoryReserve, IsAddressSpaceGivenBackOnce) {
  const std::size_t before = mapped_bytes();
  put_memory_reserve_aside();
  const std::size_t aside = mapped_bytes();
  EXPECT_GE(aside, before + kMemoryReserveBytes);
  give_back_memory_reserve();
  const std::size_t given_back = mapped_bytes();
  EXPECT_LE(given_back + kMemoryReserveBytes, aside);
  give_back_memory_reserve();
  EXPECT_EQ(mapped_bytes(), given_back);
}

}  // namespace
}  // namespace velmoran
