#include "common/memory/memory_reserve.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

namespace velmoran {
namespace {

// The one reserve of the process, taken by the first thread that needs it. A plain atomic, so
// that any thread may give it back while another fails too.
std::atomic<void*> reserve{nullptr};

}  // namespace

void put_memory_reserve_aside() {
  void* mapped = mmap(nullptr, kMemoryReserveBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped != MAP_FAILED) reserve.store(mapped);
}

void give_back_memory_reserve() noexcept {
  if (void* kept = reserve.exchange(nullptr)) munmap(kept, kMemoryReserveBytes);
}

void end_for_want_of_library_memory() noexcept {
  (void)!write(STDERR_FILENO, kLibraryOutOfMemoryLine.data(), kLibraryOutOfMemoryLine.size());
  _exit(kLibraryOutOfMemoryStatus);
}

}  // namespace velmoran
