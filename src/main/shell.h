// The interactive shell: statements typed at a prompt, run one by one on the session.
#pragma once

#include "common/client_lib/login.h"
#include "common/client_lib/output_sink.h"
#include "common/error/error_code.h"
#include "common/text/result.h"
#include "main/line_editor/standard_streams.h"

namespace velmoran {

// Runs the shell on `session` until "quit" (logout, "bye, {user}!"), an interrupt or the end
// of the input (logout), or a failed line read ("Error: …" on `out`, no logout); all of
// these are success. A failed statement that the query has not told (statement_failure_text)
// is told on `out` as "Error: {debug form}", and the shell goes on. A lost or killed session is
// replaced by a new login, once the failure is told; the failure of that login is the result,
// without logout. So is a failed write on `out`, which ends the shell at once. Throws
// ImmediateStop when the line editor cannot be set up (`missing` tells which standard streams
// were closed at start), when there is no home directory, or when the history file cannot be
// saved.
Result<void> run_shell(LoginSession& session, const MissingStandardStreams& missing,
                       const OutputSink& out);

}  // namespace velmoran
