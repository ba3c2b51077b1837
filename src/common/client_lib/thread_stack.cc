/*
 * Sets the process-wide default pthread stack size to kThreadStackBytes, leaving the default
 * unchanged if any attribute call fails.
 */
#include "common/client_lib/thread_stack.h"

#include <pthread.h>

namespace velmoran {

void give_threads_their_own_stack() {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  if (pthread_attr_setstacksize(&attributes, kThreadStackBytes) == 0) {
    (void)pthread_setattr_default_np(&attributes);
  }
  pthread_attr_destroy(&attributes);
}

}  // namespace velmoran
