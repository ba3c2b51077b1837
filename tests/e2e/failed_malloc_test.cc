// The real client with one allocation of its main thread failing once, as when memory runs out,
// at every point of a run: for every k up to what a clean run makes, the k-th allocation fails
// (failed_malloc.cc), over runs of the three encodings with -q and in the shell, from the start
// through the login, the statements and the logout.
//
// gRPC's own allocations on the main thread vary from run to run, so the k-th allocation is not
// the same one in every run: a point is held to the endings any allocation may have, never to
// one of them in particular. The failure is absorbed (the clean run's output), or the run ends
// with status 1 (in the shell, the statement fails and the shell goes on) and one line: the
// memory error, the error of the call that failed, or the line of gRPC's end where the library
// cannot go on. Never a signal, std::terminate, a hang, or a line that names another failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/client_fixture_test_util.h"
#include "e2e/harness.h"
#include "fake_server/fake_server.h"
#include "fake_server/scenario_file.h"
#include "support/address_sanitizer_test_util.h"
#include "support/elapsed_times_test_util.h"
#include "support/temp_dir_test_util.h"

namespace velmoran::e2e {
namespace {

using ::velmoran::testing::kAddressSanitizer;
using ::velmoran::testing::masked_times;
using ::velmoran::testing::TempDir;

// Built without the sanitizers only (CMakeLists.txt): AddressSanitizer's runtime must come
// first in the process, and a library preloaded before it is refused.
static_assert(!kAddressSanitizer);

// A run takes a fraction of a second; one that lasts a minute has hung.
constexpr std::chrono::milliseconds kPointTimeLimit{60000};

// The line of the client's end where the gRPC library cannot go on for want of memory: an
// allocation of its own that fails inside its calls on the main thread (or on its threads),
// where no reserve is left to retry with; its abort; its use of the null pointer it was given.
constexpr std::string_view kLibraryEndLine =
    "error: not enough memory: the gRPC library cannot go on\n";

constexpr std::string_view kMemoryError = "Error: MemoryQuotaExceeded(";
// The codes of a call that failed, on the run's last line.
constexpr std::array<std::string_view, 2> kCallErrors = {"Error: GrpcStatusError(",
                                                         "Error: GrpcTransportError("};
// A failed call's own line, among the output.
constexpr std::string_view kCallLine = "error: ";
constexpr std::string_view kShellPrompt = "root@velmoran [1]> ";
// The shell's own steps that find no memory and end as the specification says such a step
// ends: a line that cannot be read (the line editor's error; the shell then ends with success),
// and a history file that cannot be saved (an immediate stop).
constexpr std::string_view kUnreadLine = "Error: Io(Cannot allocate memory (os error 12))";
constexpr std::string_view kUnsavedHistory = "the history file cannot be saved: ";
constexpr std::string_view kNoMemoryCause = ": Cannot allocate memory (os error 12)\n";
constexpr int kImmediateStopStatus = 101;

struct SweptRun {
  std::string name;
  std::string scenario;    // the fake server's text form (scenario_file.h)
  std::string statements;  // for -q; empty: the shell, on `shell_input`
  std::string shell_input = {};

  bool shell() const { return statements.empty(); }
};

std::vector<SweptRun> swept_runs() {
  const std::string arrow = (source_dir() / "tests/fixtures/arrow/bench_rows.arrow").string();
  const std::string login = "login\n  text success: true session_id: 7 graph_id: 1\n";
  const std::string arrow_batch = "arrow-batches 1 " + arrow + "\n";
  const std::string failed_call = "query\n  status 13 boom\n";
  return {
      {"three encodings, a statement of several batches each, then a failed call",
       login + "batches 3 50 protobuf\nbatches 2 50 msgpack\n" + arrow_batch + failed_call,
       "a;b;c;d"},
      {"a row, then a data set that does not decode",
       login +
           "query\n  text state: 1 stmt_id: 1 result { header: \"n\" row { value { value_i64: 1 "
           "} } }\nquery\n  text state: 3 stmt_id: 1 result { header: \"n\" row { value { "
           "value_i64: 2 } } }\nquery\n  message 08 03 12 02 1a 05\n",
       "a;b"},
      // Every answer prints by itself, whichever statement it goes to: a later MessagePack
      // batch, which needs its statement's first, would not.
      {"the shell, on the three encodings and a failed call, then its logout",
       login + "batches 3 50 protobuf\nbatches 1 50 msgpack\n" + arrow_batch + failed_call +
           "logout\n  text status: 0\n",
       "", "a;\nb;\nc;\nd;\nquit\n"},
  };
}

fake::Scenario scenario_of(const SweptRun& swept) {
  fake::ScenarioParse parsed = fake::parse_scenario(swept.scenario);
  if (!parsed.error.empty()) throw std::runtime_error("scenario: " + parsed.error);
  return std::move(parsed.scenario);
}

// The client's run against `server`, with `env` added; its output masked of what varies from
// run to run (the server's port, the times).
ClientResult run_against(const fake::FakeServer& server, const SweptRun& swept,
                         std::map<std::string, std::string> env) {
  ClientRun run;
  run.args = connect_args(server.endpoint());
  if (!swept.shell()) run.args.insert(run.args.end(), {"-q", swept.statements});
  run.stdin_bytes = swept.shell_input;
  run.env = std::move(env);
  run.env["LD_PRELOAD"] = VELMORAN_FAILED_MALLOC_PATH;
  run.time_limit = kPointTimeLimit;
  ClientResult result = run_client(run);
  const std::string endpoint = server.endpoint();
  for (std::size_t at; (at = result.out.find(endpoint)) != std::string::npos;) {
    result.out.replace(at, endpoint.size(), "ENDPOINT");
  }
  result.out = masked_times(result.out);
  return result;
}

// A clean run, and the allocations its main thread made.
struct CleanRun {
  ClientResult result;
  std::uint64_t allocations = 0;
};

CleanRun clean_run(const SweptRun& swept) {
  const std::unique_ptr<fake::FakeServer> server = fake::FakeServer::start(scenario_of(swept));
  if (!server) throw std::runtime_error("the fake server did not start");
  const TempDir dir;
  const std::string count_file = (dir.path() / "count").string();
  CleanRun clean{run_against(*server, swept, {{"VELMORAN_MALLOC_COUNT_FILE", count_file}})};
  std::ifstream(count_file) >> clean.allocations;
  return clean;
}

// How a point ended: the failure absorbed, or told as one of the accepted endings.
// In the order a shell's several statements are summed up by, the last the gravest.
enum class Ending { Absorbed, FailedCall, MemoryError, LibraryEnd };
constexpr std::size_t kEndings = 4;

// The ending of a point, or what is wrong with it.
struct Verdict {
  std::optional<Ending> ending;
  std::string fault;
};

Verdict fault(std::string text) { return {std::nullopt, std::move(text)}; }

bool one_line(std::string_view text) { return !text.empty() && text.find('\n') == text.size() - 1; }

bool is_library_end(std::string_view text) { return text == kLibraryEndLine; }

bool is_call_error(std::string_view text) {
  return std::any_of(kCallErrors.begin(), kCallErrors.end(),
                     [text](std::string_view code) { return text.starts_with(code); });
}

// The ending a run of statements told on its last line, `err`; `call_line` where its output
// ends with a failed call's line that the clean run did not write there.
Verdict told_by_statements(std::string_view err, bool call_line) {
  if (is_library_end(err)) return {Ending::LibraryEnd, {}};
  if (err.starts_with(kMemoryError)) {
    if (call_line) return fault("a failed call's line, then the memory error");
    return {Ending::MemoryError, {}};
  }
  if (is_call_error(err)) return {Ending::FailedCall, {}};
  return fault("a line that names another failure");
}

// Where the last line of `text` begins.
std::size_t last_line_start(std::string_view text) {
  if (text.size() < 2) return 0;
  const std::size_t end = text.rfind('\n', text.size() - 2);
  return end == std::string_view::npos ? 0 : end + 1;
}

// -q: what was printed is the clean run's up to where it stopped, and perhaps the line of the
// call that failed; the one line on stderr tells the ending.
Verdict statements_verdict(const ClientResult& clean, const ClientResult& failed) {
  if (failed.exit_code != 1) return fault("an exit status other than 1");
  if (!one_line(failed.err)) return fault("not exactly one line on stderr");
  std::string_view out = failed.out;
  bool call_line = false;
  if (!clean.out.starts_with(out)) {
    const std::size_t line_start = last_line_start(out);
    call_line = out.substr(line_start).starts_with(kCallLine);
    out = out.substr(0, line_start);
    if (!call_line || !clean.out.starts_with(out)) {
      return fault("an output that is not the clean run's");
    }
  }
  return told_by_statements(failed.err, call_line);
}

// The error texts one statement of the shell printed, from where it begins.
std::vector<std::string_view> error_texts(std::string_view statement_output) {
  std::vector<std::string_view> texts;
  for (std::size_t from = 0; from < statement_output.size();) {
    const std::size_t end = std::min(statement_output.find('\n', from), statement_output.size());
    const std::string_view line = statement_output.substr(from, end - from);
    for (std::string_view mark : {"Error: ", "error: "}) {
      if (const std::size_t at = line.find(mark); at != std::string_view::npos) {
        texts.push_back(line.substr(at));
        break;
      }
    }
    from = end + 1;
  }
  return texts;
}

// What each statement of the shell printed, the login's lines first.
std::vector<std::string_view> statement_outputs(std::string_view out) {
  std::vector<std::string_view> outputs;
  std::size_t from = 0;
  for (std::size_t at; (at = out.find(kShellPrompt, from)) != std::string_view::npos;) {
    outputs.push_back(out.substr(from, at - from));
    from = at + kShellPrompt.size();
  }
  outputs.push_back(out.substr(from));
  return outputs;
}

// How the shell ended, from its status and stderr: with success and no line, or with one
// line, the memory error, the library's end, or a login that failed; or by the immediate stop
// of a history file that could not be saved, for want of memory.
Verdict shell_end(const ClientResult& failed) {
  if (failed.err.empty()) {
    if (failed.exit_code == 0) return {Ending::Absorbed, {}};
    return fault("a status other than 0 without a line");
  }
  if (!one_line(failed.err)) return fault("more than one line on stderr");
  if (failed.exit_code == kImmediateStopStatus && failed.err.starts_with(kUnsavedHistory) &&
      failed.err.ends_with(kNoMemoryCause)) {
    return {Ending::MemoryError, {}};
  }
  if (failed.exit_code != 1) return fault("an exit status other than 0, 1 or the history's");
  if (is_library_end(failed.err)) return {Ending::LibraryEnd, {}};
  if (failed.err.starts_with(kMemoryError)) return {Ending::MemoryError, {}};
  if (is_call_error(failed.err)) return {Ending::FailedCall, {}};
  return fault("a line on stderr that names another failure");
}

// The end of a long text, where a fault shows.
std::string_view last_part(std::string_view text) {
  constexpr std::size_t kShown = 600;
  return text.size() <= kShown ? text : text.substr(text.size() - kShown);
}

// The shell: each statement tells at most one failure, of an accepted kind, and the shell goes
// on. Once a statement has failed, the server's answers left over from it go to the next
// statements (the fake server answers the calls in order, whatever their statement); each
// answer prints by itself, so that they still print.
Verdict shell_verdict(const ClientResult& clean, const ClientResult& failed) {
  Verdict ended = shell_end(failed);
  if (!ended.ending) return ended;
  Ending ending = *ended.ending;
  const std::vector<std::string_view> clean_errors = error_texts(clean.out);
  for (std::string_view statement : statement_outputs(failed.out)) {
    const std::vector<std::string_view> texts = error_texts(statement);
    if (texts.size() > 1) {
      return fault("a statement that tells two failures: " + std::string(last_part(statement)));
    }
    if (texts.empty()) continue;
    const std::string_view text = texts.front();
    if (std::find(clean_errors.begin(), clean_errors.end(), text) != clean_errors.end()) continue;
    if (text.starts_with(kMemoryError) || text == kUnreadLine) {
      ending = std::max(ending, Ending::MemoryError);
    } else if (text.starts_with(kCallLine) || is_call_error(text)) {
      ending = std::max(ending, Ending::FailedCall);
    } else {
      return fault("a statement's line that names another failure: " + std::string(text));
    }
  }
  return {ending, {}};
}

Verdict verdict(const SweptRun& swept, const ClientResult& clean, const ClientResult& failed) {
  if (failed.timed_out) return fault("still running at the time limit");
  if (failed.signal != 0) return fault("ended by a signal");
  if (failed.exit_code == clean.exit_code && failed.out == clean.out && failed.err == clean.err) {
    return {Ending::Absorbed, {}};
  }
  return swept.shell() ? shell_verdict(clean, failed) : statements_verdict(clean, failed);
}

// A point that ended otherwise, told with what it printed last.
struct FaultyPoint {
  std::uint64_t at = 0;
  std::string fault;
  std::string described;
};

struct SweepOutcome {
  std::array<std::size_t, kEndings> endings{};
  std::vector<FaultyPoint> faulty;
};

// The run whose `at`-th allocation fails, and its verdict added to `outcome`; a run that could
// not be made (no process to run it in) is a fault of its own, since the worker's thread has
// no test to fail.
void sweep_point(const fake::FakeServer& server, const SweptRun& swept, const ClientResult& clean,
                 std::uint64_t at, SweepOutcome& outcome) {
  try {
    const ClientResult failed =
        run_against(server, swept, {{"VELMORAN_FAILED_MALLOC_AT", std::to_string(at)}});
    const Verdict told = verdict(swept, clean, failed);
    if (told.ending) {
      ++outcome.endings[static_cast<std::size_t>(*told.ending)];
    } else {
      outcome.faulty.push_back({at, told.fault, describe(failed)});
    }
  } catch (const std::exception& error) {
    outcome.faulty.push_back({at, "the run could not be made", error.what()});
  }
}

// Runs every point from 1 to `last`, as many at once as the machine has cores, each worker with
// a server of its own that replays the scenario for every run.
SweepOutcome sweep(const SweptRun& swept, const ClientResult& clean, std::uint64_t last) {
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  const fake::Scenario scenario = scenario_of(swept);
  std::atomic<std::uint64_t> next{1};
  std::vector<SweepOutcome> outcomes(workers);
  std::vector<std::thread> threads;
  for (SweepOutcome& outcome : outcomes) {
    threads.emplace_back([&, &outcome = outcome] {
      const std::unique_ptr<fake::FakeServer> server = fake::FakeServer::start(scenario);
      if (!server) {
        outcome.faulty.push_back({0, "the fake server did not start", {}});
        return;
      }
      for (std::uint64_t at; (at = next++) <= last;) {
        server->replay(scenario);
        sweep_point(*server, swept, clean, at, outcome);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  SweepOutcome whole;
  for (const SweepOutcome& outcome : outcomes) {
    for (std::size_t i = 0; i < kEndings; ++i) whole.endings[i] += outcome.endings[i];
    whole.faulty.insert(whole.faulty.end(), outcome.faulty.begin(), outcome.faulty.end());
  }
  std::sort(whole.faulty.begin(), whole.faulty.end(),
            [](const FaultyPoint& a, const FaultyPoint& b) { return a.at < b.at; });
  return whole;
}

// The end of what a faulty point printed: where it stopped says the most.
std::string tail(const std::string& text) {
  constexpr std::size_t kShown = 1500;
  return text.size() <= kShown ? text : "..." + text.substr(text.size() - kShown);
}

TEST(FailedMalloc, EveryFailedAllocationOfTheMainThreadEndsWithAnAcceptedLine) {
  for (const SweptRun& swept : swept_runs()) {
    SCOPED_TRACE(swept.name);
    const CleanRun clean = clean_run(swept);
    ASSERT_EQ(clean.result.exit_code, swept.shell() ? 0 : 1) << describe(clean.result);
    ASSERT_GT(clean.allocations, 0u) << "the preloaded library counted nothing";
    // The count varies by a few allocations from run to run: the last points go past it.
    const std::uint64_t last = clean.allocations + clean.allocations / 50 + 8;
    const SweepOutcome outcome = sweep(swept, clean.result, last);
    for (const FaultyPoint& point : outcome.faulty) {
      ADD_FAILURE() << "allocation " << point.at << ": " << point.fault << "\n"
                    << tail(point.described);
    }
    std::cout << swept.name << ": " << last << " points: " << outcome.endings[0] << " absorbed, "
              << outcome.endings[1] << " failed calls, " << outcome.endings[2] << " memory errors, "
              << outcome.endings[3] << " gRPC ends, " << outcome.faulty.size() << " faulty\n";
  }
}

}  // namespace
}  // namespace velmoran::e2e
