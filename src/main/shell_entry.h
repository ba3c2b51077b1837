// The pieces of the shell that need no session: the prompt, when an entry is complete, the
// reading of an entry, how an entry is cut into statements, and which errors call for a new
// login.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/client_lib/statement_failure.h"
#include "common/error/error_code.h"
#include "main/line_editor/line_editor.h"

namespace velmoran {

inline constexpr std::string_view kEditorPrompt = ">> ";
inline constexpr std::string_view kQuitEntry = "quit";

// "{user}@velmoran [{graph id}]> ".
std::string shell_prompt(std::string_view user, std::uint32_t graph_id);

// Whether the lines read so far make an entry: trimmed, they end with ";" or are "quit". Only
// the white space at the end is looked at and, before a final "quit", the white space up to
// the text before it.
bool is_entry_complete(std::string_view buffer);

// Adds a line feed and `line` to `buffer`, the lines of an entry not yet complete; gives
// whether the entry is complete now (is_entry_complete). A line of white space alone leaves
// the trimmed entry as it was, so that an entry costs what its lines cost, however many are
// blank.
bool add_entry_line(std::string& buffer, std::string_view line);

// Reads lines through `editor` until they make an entry, and gives it trimmed; every line, the
// first too, shows kEditorPrompt. Lines that together outgrow the memory left fail the read
// with memory_read_error(), as one line that outgrows it does.
Result<std::string, ReadError> read_shell_entry(LineEditor& editor);

// The statements of an entry: the texts between the occurrences of ";" and a line feed, in
// order, untrimmed, empty ones included; the last one keeps the entry's final ";".
std::vector<std::string_view> split_entry(std::string_view entry);

enum class Reconnection {
  None,       // the error stands
  RetryOnce,  // the session was lost: log in again and run the statement once more
  LoginOnly,  // the session was killed: log in again, the statement is not run again
};

// What the shell writes after a failed statement: nothing when the query has told the failure
// (a failed call's "error:" line), else "Error: ", the code's debug form and a line feed, as the
// final report tells a run's error.
std::string statement_failure_text(const StatementFailure& failure);

// Decided on the display text of a statement's error, whatever its kind: the server tells a
// lost or killed session only in the words of its message.
Reconnection reconnection_for(const ErrorCode& error);

}  // namespace velmoran
