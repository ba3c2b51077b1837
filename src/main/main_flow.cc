/*
 * Runs one logged-in session: run_session logs in, then sends either the --query-input text or the
 * contents of the --file file through run_statement_list, or hands the session to the shell.
 * Statements are split and sent one by one. TRY returns on the first failure before log_out, so a
 * failed list leaves the session open.
 */
#include "main/main_flow.h"

#include <string>

#include "common/client_lib/query.h"
#include "common/error/immediate_stop.h"
#include "main/session_logout.h"
#include "main/shell.h"
#include "main/statement_file.h"
#include "main/statement_list.h"

namespace velmoran {
namespace {

std::string statement_file_text(const std::string& path) {
  TextResult<std::string> text = read_statement_file(path);
  if (!text.ok()) {
    // An unreadable file ends the process right after the login by throwing ImmediateStop, not by
    // returning an error Result.
    throw ImmediateStop(std::string(kUnreadableStatementFile) + ": " + text.error().text());
  }
  return std::move(text).value();
}

}  // namespace

Result<void> run_statement_list(LoginSession& session, std::string_view source,
                                const OutputSink& out) {
  for (std::string_view statement : split_statements(source)) {
    TRY(client_query(session.client, statement, session_query_options(session, out)));
  }
  log_out(session);
  return {};
}

Result<void> run_session(const ClientArgs& args, const MissingStandardStreams& missing,
                         const OutputSink& out) {
  TRY_ASSIGN(LoginSession session, client_login(out));
  if (args.query_input) return run_statement_list(session, *args.query_input, out);
  if (args.file) return run_statement_list(session, statement_file_text(*args.file), out);
  return run_shell(session, missing, out);
}

}  // namespace velmoran
