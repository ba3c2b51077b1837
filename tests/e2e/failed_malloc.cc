// Preloaded into the client by the end-to-end tests: the allocations of the client's main
// thread (malloc, calloc, realloc and the aligned forms) are counted from the start, and with
// VELMORAN_FAILED_MALLOC_AT=k the k-th of them (from 1) fails, as it does when memory runs out,
// and only that one; every other allocation is served. With VELMORAN_MALLOC_COUNT_FILE, the
// count is written there in decimal as the process exits, so that a clean run tells how many
// points a sweep has. The main thread runs the client's own steps and gRPC's calls; gRPC's
// threads are left alone, since they run nothing of the client's.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// An interposer has nowhere else to keep its count and the point it fails.
std::atomic<std::uint64_t> counted{0};
std::uint64_t failing_at = 0;  // 0: none
const char* count_file = nullptr;

std::uint64_t decimal(const char* text) {
  std::uint64_t value = 0;
  for (; text != nullptr && *text >= '0' && *text <= '9'; ++text)
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
  return value;
}

[[gnu::constructor]] void read_environment() {
  failing_at = decimal(std::getenv("VELMORAN_FAILED_MALLOC_AT"));
  count_file = std::getenv("VELMORAN_MALLOC_COUNT_FILE");
}

// Written with no allocation: the allocator is what is being counted.
[[gnu::destructor]] void write_count() {
  if (count_file == nullptr) return;
  const int fd = open(count_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char digits[24];
  std::size_t at = sizeof digits;
  std::uint64_t left = counted.load();
  do {
    digits[--at] = static_cast<char>('0' + left % 10);
    left /= 10;
  } while (left != 0);
  (void)!write(fd, digits + at, sizeof digits - at);
  close(fd);
}

bool on_main_thread() { return syscall(SYS_gettid) == getpid(); }

}  // namespace

// Called at the failing point, for a debugger to stop at (`break velmoran_failed_malloc_point`)
// and show who asked.
extern "C" [[gnu::noinline]] void velmoran_failed_malloc_point() { asm volatile(""); }

namespace {

// Counts one allocation of the main thread; true where it is the one to fail.
bool fails_now() {
  if (!on_main_thread()) return false;
  if (++counted != failing_at) return false;
  velmoran_failed_malloc_point();
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" void* malloc(std::size_t size) { return fails_now() ? nullptr : __libc_malloc(size); }

extern "C" void* calloc(std::size_t count, std::size_t size) {
  return fails_now() ? nullptr : __libc_calloc(count, size);
}

// A failed realloc leaves the block as it was. A size of 0 frees, and is no allocation.
extern "C" void* realloc(void* block, std::size_t size) {
  if (size != 0 && fails_now()) return nullptr;
  return __libc_realloc(block, size);
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return fails_now() ? nullptr : __libc_memalign(alignment, size);
}

extern "C" void* memalign(std::size_t alignment, std::size_t size) {
  return fails_now() ? nullptr : __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (fails_now()) return ENOMEM;
  void* made = __libc_memalign(alignment, size);
  if (made == nullptr) return ENOMEM;
  *block = made;
  return 0;
}
