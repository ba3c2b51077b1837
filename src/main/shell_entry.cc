/*
 * Reads and interprets interactive shell entries. gather_entry reads lines through the editor,
 * appending each with add_entry_line until is_entry_complete accepts the buffer, then returns the
 * buffer trimmed. read_shell_entry wraps that loop so that an allocation failure becomes
 * memory_read_error(). split_entry cuts a finished entry at ";\n", statement_failure_text formats
 * a failure the query has not told, and reconnection_for chooses a reconnection from an error's
 * display text.
 */
#include "main/shell_entry.h"

#include "common/memory/allocation_failure.h"
#include "common/text/trim.h"

namespace velmoran {
namespace {

constexpr std::string_view kStatementBreak = ";\n";
constexpr std::string_view kSessionLost = "Session not found.";
constexpr std::string_view kSessionKilled = "The current session has been killed.";

// Each line is prefixed with a line feed, so the buffer starts with "\n"; the final trim removes
// it. A read error from the editor is returned at once by TRY_ASSIGN.
Result<std::string, ReadError> gather_entry(LineEditor& editor) {
  std::string buffer;
  while (true) {
    TRY_ASSIGN(const std::string line, editor.read_line(kEditorPrompt));
    if (add_entry_line(buffer, line)) return std::string(trim_white_space(buffer));
  }
}

}  // namespace

std::string shell_prompt(std::string_view user, std::uint32_t graph_id) {
  return std::string(user) + "@velmoran [" + std::to_string(graph_id) + "]> ";
}

bool is_entry_complete(std::string_view buffer) {
  // For "\n\n  quit \t" the trimmed tail "\n\n  quit" ends with quit and the text before it trims
  // to empty, so the entry is complete; "\nx\nquit" leaves "\nx\n" and is not.
  const std::string_view candidate = trim_trailing_white_space(buffer);
  if (candidate.ends_with(';')) return true;
  return candidate.ends_with(kQuitEntry) &&
         trim_trailing_white_space(candidate.substr(0, candidate.size() - kQuitEntry.size()))
             .empty();
}

bool add_entry_line(std::string& buffer, std::string_view line) {
  buffer += '\n';
  buffer += line;
  // A blank line returns false before any scan, so blank lines never complete an entry.
  return !trim_white_space(line).empty() && is_entry_complete(buffer);
}

Result<std::string, ReadError> read_shell_entry(LineEditor& editor) {
  return on_allocation_failure([&editor] { return gather_entry(editor); },
                               [] { return fail(memory_read_error()); });
}

std::vector<std::string_view> split_entry(std::string_view entry) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // For "a;\nb;" the loop yields "a", and the remainder "b;" is pushed after it.
  for (std::size_t at; (at = entry.find(kStatementBreak, start)) != std::string_view::npos;
       start = at + kStatementBreak.size()) {
    pieces.push_back(entry.substr(start, at - start));
  }
  pieces.push_back(entry.substr(start));
  return pieces;
}

std::string statement_failure_text(const StatementFailure& failure) {
  if (failure.told) return {};
  return "Error: " + error_code_debug(failure.code) + "\n";
}

Reconnection reconnection_for(const ErrorCode& error) {
  const std::string text = error_code_to_string(error);
  // The lost-session check runs first, so a text holding both messages gives RetryOnce.
  if (text.find(kSessionLost) != std::string::npos) return Reconnection::RetryOnce;
  if (text.find(kSessionKilled) != std::string::npos) return Reconnection::LoginOnly;
  return Reconnection::None;
}

}  // namespace velmoran
