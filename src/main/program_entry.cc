#include "main/program_entry.h"

#include <optional>
#include <string>

#include "common/client_lib/config_file.h"
#include "common/client_lib/startup_args.h"
#include "common/error/error_code.h"
#include "common/memory/allocation_failure.h"
#include "main/main_flow.h"
#include "main/run_memory.h"

namespace velmoran {
namespace {

// The last word of a run must not need memory it cannot get: the fixed report stands in for a
// text that cannot be made.
template <typename MakeText>
void report(MakeText&& make_text) {
  on_allocation_failure([&make_text] { write_to_standard_error(make_text()); },
                        [] { write_to_standard_error(kUnformattedMemoryReport); });
}

int report_run_error(const ErrorCode& error) {
  report([&error] { return "Error: " + error_code_debug(error) + "\n"; });
  return kRunErrorExitStatus;
}

// A reader that has gone wants no more output and no word about it, as with every Unix tool.
int report_output_failure(const OutputFailure& failure) {
  if (!failure.reader_gone()) {
    report([&failure] { return "error: " + failure.code().message() + "\n"; });
  }
  return kRunErrorExitStatus;
}

// A run that the failed output ended reports that failure alone; a run that ended on another
// error reports that one, even when its own error line could not be written.
int exit_status(const Result<void>& run, const OutputSink& out) {
  if (const std::optional<OutputFailure> failed = out.failure()) {
    if (run.ok() || run.error() == failed->code()) return report_output_failure(*failed);
  }
  return run.ok() ? kSuccessExitStatus : report_run_error(run.error());
}

int run_with_args(const ClientArgs& args, const MissingStandardStreams& missing,
                  const OutputSink& out) {
  if (args.version) return exit_status(out.write(std::string(kVersionText) + "\n"), out);
  Result<void, ValidationError> merged = merge_startup_args(args);
  if (!merged.ok()) {
    write_to_standard_error("Validation error: " + merged.error().message + "\n");
    return kValidationErrorExitStatus;
  }
  return exit_status(run_session(args, missing, out), out);
}

int run_command_line(std::span<const std::string_view> command_line,
                     const MissingStandardStreams& missing, const OutputSink& out) {
  ArgsOutcome outcome = parse_client_args(command_line);
  if (const ArgsHelp* help = std::get_if<ArgsHelp>(&outcome)) {
    return exit_status(out.write(help->text), out);
  }
  if (const ArgsRejected* rejected = std::get_if<ArgsRejected>(&outcome)) {
    write_to_standard_error(rejected->message + "\n" + rejected->usage);
    return kRejectedCommandLineExitStatus;
  }
  return run_with_args(std::get<ClientArgs>(outcome), missing, out);
}

}  // namespace

int run_program(std::span<const std::string_view> command_line,
                const MissingStandardStreams& missing, const OutputSink& out) {
  // Whatever step of ours ran out of memory, what it held is released by the unwinding before
  // the report is made.
  return on_allocation_failure([&] { return run_command_line(command_line, missing, out); },
                               [] { return report_run_error(run_memory_error()); });
}

}  // namespace velmoran
