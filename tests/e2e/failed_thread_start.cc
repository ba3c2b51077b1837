// Preloaded into the client by the end-to-end tests: the thread start that
// VELMORAN_FAILED_THREAD_START numbers (from 1, in the order the process starts its threads)
// fails as it does when no stack can be mapped under an address-space limit, whoever starts
// it, the client or gRPC; every other one starts as usual.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

using ThreadStart = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

int failed_start_number() {
  const char* number = std::getenv("VELMORAN_FAILED_THREAD_START");
  return number == nullptr ? 0 : std::atoi(number);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*routine)(void*), void* argument) {
  // An interposer has nowhere else to keep the count of the process's thread starts.
  static const auto real_start = reinterpret_cast<ThreadStart>(dlsym(RTLD_NEXT, "pthread_create"));
  static const int failed = failed_start_number();
  static std::atomic<int> started{0};
  if (++started == failed) return EAGAIN;
  return real_start(thread, attributes, routine, argument);
}
