// The whole run of the client, from its command line to its exit status.
#pragma once

#include <span>
#include <string_view>

#include "common/client_lib/output_sink.h"
#include "main/line_editor/standard_streams.h"

namespace velmoran {

inline constexpr std::string_view kVersionText = "v2.1.3";

inline constexpr int kSuccessExitStatus = 0;
inline constexpr int kRunErrorExitStatus = 1;

// Reads the options (help: 0; rejected: 2), answers -v, merges the configuration ("Validation
// error: …": 1) and runs the session; a run that ends with an ErrorCode writes "Error: " and
// its debug form as the last line on the standard error stream and gives 1. A run ended by a
// failed write on the standard output gives 1 as well, with "error: writing to the standard
// output failed: {reason}" as that line, or no line at all when the reader has gone (EPIPE).
// A step that finds no memory left, wherever it runs, ends the run as an error does, with
// MemoryQuotaExceeded (a fixed line when even that text cannot be made). Writes its texts for
// the standard output stream on `out`. An immediate stop leaves as ImmediateStop, for main to
// end the process with.
int run_program(std::span<const std::string_view> command_line,
                const MissingStandardStreams& missing, const OutputSink& out);

}  // namespace velmoran
