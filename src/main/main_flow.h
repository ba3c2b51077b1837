// The run after the options are read and the configuration is merged: the login, then the
// statements of --query-input (over --file) or the shell, then the logout.
#pragma once

#include <string_view>

#include "common/client_lib/login.h"
#include "common/client_lib/output_sink.h"
#include "common/client_lib/startup_args.h"
#include "common/error/error_code.h"
#include "common/text/result.h"
#include "main/line_editor/standard_streams.h"

namespace velmoran {

inline constexpr std::string_view kUnreadableStatementFile = "could not read file";

// Logs in with the process-wide configuration and runs the mode that `args` chooses, writing
// on `out`. Throws ImmediateStop with "could not read file: {why}" when the --file file cannot
// be read.
Result<void> run_session(const ClientArgs& args, const MissingStandardStreams& missing,
                         const OutputSink& out);

// Runs the statements of `source` in order on `session`. The first failure, a failed write on
// `out` among them, ends the list with its error and without a logout, so the server keeps
// the session; after the last statement the session is logged out, whatever the logout
// answers.
Result<void> run_statement_list(LoginSession& session, std::string_view source,
                                const OutputSink& out);

}  // namespace velmoran
