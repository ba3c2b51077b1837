// Preloaded into the client by the end-to-end tests: once the client has written
// VELMORAN_FAILED_MALLOC_AFTER bytes to its standard output, the next malloc of its main thread
// fails, as it does when memory runs out, and only that one; every other allocation is served.
// The main thread runs the client's own steps; gRPC's threads are left alone, since gRPC ends
// the process on a failed allocation of its own by design.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

using Fwrite = std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*);

// An interposer has nowhere else to keep what the process wrote and whether it has failed.
std::atomic<std::size_t> written{0};
std::atomic<bool> failed{false};

long failing_after() {
  const char* bytes = std::getenv("VELMORAN_FAILED_MALLOC_AFTER");
  return bytes == nullptr ? -1 : std::atol(bytes);
}

bool on_main_thread() { return syscall(SYS_gettid) == getpid(); }

}  // namespace

// The client writes its standard output through fwrite.
extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t count,
                              std::FILE* stream) {
  static const auto real_fwrite = reinterpret_cast<Fwrite>(dlsym(RTLD_NEXT, "fwrite"));
  const std::size_t done = real_fwrite(data, size, count, stream);
  if (stream == stdout) written += done * size;
  return done;
}

extern "C" void* malloc(std::size_t size) {
  static const long after = failing_after();
  if (after >= 0 && written >= static_cast<std::size_t>(after) && on_main_thread() &&
      !failed.exchange(true)) {
    return nullptr;
  }
  return __libc_malloc(size);
}
