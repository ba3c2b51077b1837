// The logout that ends a statement list or the shell.
#pragma once

#include "common/client_lib/login.h"

namespace velmoran {

// Asks the server to close `session`. Nothing it meets changes the run's outcome: a refusal, a
// lost connection, or too little memory to ask, which leaves the session to the server as a
// lost connection does.
void log_out(LoginSession& session);

}  // namespace velmoran
