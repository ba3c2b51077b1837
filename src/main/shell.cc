#include "main/shell.h"

#include <string>

#include "common/client_lib/batch_memory.h"
#include "common/client_lib/output_sink.h"
#include "common/client_lib/query.h"
#include "common/client_lib/statement_failure.h"
#include "common/error/immediate_stop.h"
#include "main/history_file.h"
#include "main/home_dir.h"
#include "main/line_editor/line_editor.h"
#include "main/session_logout.h"
#include "main/shell_entry.h"

namespace velmoran {
namespace {

LineEditor create_line_editor(const MissingStandardStreams& missing) {
  TextResult<LineEditor> editor = LineEditor::create(missing);
  if (!editor.ok()) throw ImmediateStop(editor.error().text());
  return std::move(editor).value();
}

// The user's ways out end the session; a fault of the terminal leaves it to the server.
Result<void> end_on_read_error(LoginSession& session, const ReadError& error,
                               const OutputSink& out) {
  if (error.kind == ReadErrorKind::Interrupted || error.kind == ReadErrorKind::Eof) {
    log_out(session);
    return {};
  }
  return out.write("Error: " + read_error_debug(error) + "\n");
}

void save_history(const std::string& path, EditorHistory& history) {
  TextResult<void> saved = save_history_file(path, history);
  if (!saved.ok()) throw ImmediateStop("the history file cannot be saved: " + saved.error().text());
}

// The prompt keeps the first login's user, so only the connection changes hands.
Result<void> log_in_again(LoginSession& session, const OutputSink& out) {
  TRY_ASSIGN(LoginSession fresh, client_login(out));
  session.client = std::move(fresh.client);
  session.session_id = fresh.session_id;
  session.graph_id = fresh.graph_id;
  session.batch_size = fresh.batch_size;
  return {};
}

// What the statement allocates outside its batches (its options, its request) is its own too:
// a failure there is the statement's, and the shell goes on.
Result<QueryRows, StatementFailure> run_statement(LoginSession& session, std::string_view statement,
                                                  const OutputSink& out) {
  return on_memory_failure(
      [&] {
        return query_statement(session.client, statement, session_query_options(session, out));
      },
      batch_memory_error);
}

// The query tells a failed call with its "error:" line, and the shell was to add nothing of its
// own. A statement that fails inside the client (its budget, the row bound, a file or a cell that
// does not read) tells nothing, and a prompt after nothing would look like a statement without
// a result: the shell tells it as the run's final report would.
Result<void> show_failure(const StatementFailure& failure, const OutputSink& out) {
  const std::string text = statement_failure_text(failure);
  if (text.empty()) return {};
  return out.write(text);
}

// Once only: a session lost again must not make the shell loop on the server.
Result<void> run_once_more(LoginSession& session, std::string_view piece, const OutputSink& out) {
  Result<QueryRows, StatementFailure> ran = run_statement(session, piece, out);
  TRY(out.status());
  if (ran.ok()) return {};
  return show_failure(ran.error(), out);
}

// Fails only when the output fails or a new login after a lost or killed session fails. The
// failure is told before the reconnection: its words may be the client's own, quoting the server.
Result<void> run_piece(LoginSession& session, std::string_view piece, const OutputSink& out) {
  Result<QueryRows, StatementFailure> ran = run_statement(session, piece, out);
  if (ran.ok()) return {};
  // An output that failed ends the shell, whatever else the statement met.
  TRY(out.status());
  TRY(show_failure(ran.error(), out));
  switch (reconnection_for(ran.error().code)) {
    case Reconnection::None:
      return {};
    case Reconnection::RetryOnce:
      TRY(out.write("try again...\n"));
      TRY(log_in_again(session, out));
      return run_once_more(session, piece, out);
    case Reconnection::LoginOnly:
      TRY(out.write("Attempting to reconnect...\n"));
      return log_in_again(session, out);
  }
  return {};
}

}  // namespace

Result<void> run_shell(LoginSession& session, const MissingStandardStreams& missing,
                       const OutputSink& out) {
  LineEditor editor = create_line_editor(missing);
  const std::string history_path = history_file_path(home_dir_for_history());
  // A missing or unreadable history only means an empty one.
  (void)load_history_file(history_path, editor.history());
  const std::string user = session.user;
  while (true) {
    const std::string prompt = shell_prompt(user, session.graph_id);
    TRY(out.write(prompt));
    editor.written_before_line(prompt);
    Result<std::string, ReadError> entry = read_shell_entry(editor);
    if (!entry.ok()) return end_on_read_error(session, entry.error(), out);
    if (*entry == kQuitEntry) {
      log_out(session);
      return out.write("bye, " + user + "!\n");
    }
    editor.history().add(*entry);
    save_history(history_path, editor.history());
    for (std::string_view piece : split_entry(*entry)) TRY(run_piece(session, piece, out));
  }
}

}  // namespace velmoran
