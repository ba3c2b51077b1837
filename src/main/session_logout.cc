/*
 * Logs the session out through on_memory_failure, with run_memory_error as the error for memory
 * that runs short.
 */
#include "main/session_logout.h"

#include "common/client_lib/batch_memory.h"
#include "common/client_lib/logout.h"
#include "main/run_memory.h"

namespace velmoran {

// The (void) drops the result, so a refusal or memory error never reaches the caller.
void log_out(LoginSession& session) {
  (void)on_memory_failure([&session] { return client_logout(session.client, session.session_id); },
                          run_memory_error);
}

}  // namespace velmoran
