#include "main/session_logout.h"

#include "common/client_lib/logout.h"
#include "main/run_memory.h"

namespace velmoran {

void log_out(LoginSession& session) {
  (void)within_run_memory([&session] { return client_logout(session.client, session.session_id); },
                          run_memory_error);
}

}  // namespace velmoran
