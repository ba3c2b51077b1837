#include "main/program_entry.h"

#include <string>

#include "common/client_lib/config_file.h"
#include "common/client_lib/output_sink.h"
#include "common/client_lib/startup_args.h"
#include "common/error/error_code.h"
#include "main/main_flow.h"

namespace velmoran {
namespace {

int report_run_error(const ErrorCode& error) {
  write_to_standard_error("Error: " + error_code_debug(error) + "\n");
  return kRunErrorExitStatus;
}

int run_with_args(const ClientArgs& args, const MissingStandardStreams& missing) {
  if (args.version) {
    OutputSink().write(std::string(kVersionText) + "\n");
    return kSuccessExitStatus;
  }
  Result<void, ValidationError> merged = merge_startup_args(args);
  if (!merged.ok()) {
    write_to_standard_error("Validation error: " + merged.error().message + "\n");
    return kValidationErrorExitStatus;
  }
  Result<void> run = run_session(args, missing);
  return run.ok() ? kSuccessExitStatus : report_run_error(run.error());
}

}  // namespace

int run_program(std::span<const std::string_view> command_line,
                const MissingStandardStreams& missing) {
  ArgsOutcome outcome = parse_client_args(command_line);
  if (const ArgsHelp* help = std::get_if<ArgsHelp>(&outcome)) {
    OutputSink().write(help->text);
    return kSuccessExitStatus;
  }
  if (const ArgsRejected* rejected = std::get_if<ArgsRejected>(&outcome)) {
    write_to_standard_error(rejected->message + "\n" + rejected->usage);
    return kRejectedCommandLineExitStatus;
  }
  return run_with_args(std::get<ClientArgs>(outcome), missing);
}

}  // namespace velmoran
