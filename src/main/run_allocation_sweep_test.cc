// Every allocation of a whole run may fail, not only those of a batch: the client's run, from
// its options and its configuration file through the login, the statements of `-q`, of a `-f`
// file or of a piped shell (whose killed session logs in again), to the logout and the final
// report, is made with allocations of its thread failing from the k-th, for every k up to the
// count a run makes (a dense sample where it makes many): the k-th alone, standing for the
// allocator itself (so within the steps the budget never refuses as well), or every one from
// the k-th on. Each run must end in one of the ways a run without memory may end, and nothing
// may end the process, crash or leak (LeakSanitizer looks at the end).
//
// What gRPC allocates on the client's thread varies from run to run, so the k-th allocation is
// not the same step in every run: each run is judged by what it shows itself, its output, its
// status, the requests the server saw and where its calls began (CallsBegun), never by its k
// beside another run's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/client_lib/config_file.h"
#include "common/error/immediate_stop.h"
#include "common/memory/batch_budget.h"
#include "fake_server/batch_generator.h"
#include "fake_server/canned_answers.h"
#include "fake_server/fake_server.h"
#include "main/program_entry.h"
#include "main/run_memory.h"
#include "support/allocation_sweep_test_util.h"
#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"
#include "support/calls_begun_test_util.h"
#include "support/elapsed_times_test_util.h"
#include "support/temp_dir_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::arrow_fixture;
using ::velmoran::testing::CallsBegun;
using ::velmoran::testing::failure_points;
using ::velmoran::testing::hex_bytes;
using ::velmoran::testing::masked_times;
using ::velmoran::testing::protobuf_bytes_field;
using ::velmoran::testing::sweep_mode_name;
using ::velmoran::testing::SweepMode;

// ---- The runs swept.

fake::Answer arrow_reply(const std::string& file) {
  return fake::reply(hex_bytes("08 03") + protobuf_bytes_field(4, arrow_fixture(file)) +
                     protobuf_bytes_field(6, ""));
}

fake::Answer people_reply() {
  return fake::text_reply(fake::kQueryMethod, R"(state: 3 result {
      header: "p.name" header: "p.age"
      row { value { value_str: "Alice" } value { value_i64: 31 } } })");
}

// The answers of one statement each: a protobuf table, a MessagePack result of two batches,
// an Arrow file.
fake::Scenario three_encodings_scenario() {
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, fake::login_reply());
  scenario.add(fake::kQueryMethod, people_reply());
  for (fake::Answer& batch :
       fake::generated_batches({fake::BatchEncoding::MessagePack, 3, "", {}}, 2)) {
    scenario.add(fake::kQueryMethod, std::move(batch));
  }
  scenario.add(fake::kQueryMethod, arrow_reply("two_batches.arrow"));
  scenario.add(fake::kLogoutMethod, fake::logout_reply());
  return scenario;
}

// One row, then a protobuf data set whose one value runs past its end: the run ends on the
// error of the call, without a logout.
fake::Scenario undecodable_scenario() {
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, fake::login_reply());
  scenario.add(fake::kQueryMethod, fake::one_row_reply());
  scenario.add(fake::kQueryMethod,
               fake::reply(hex_bytes("08 03 12 09 0a 01 61 12 04 0a 02 30 80")));
  return scenario;
}

// Two statements of one row each and the logout.
fake::Scenario two_rows_scenario() {
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, fake::login_reply());
  scenario.add(fake::kQueryMethod, people_reply());
  scenario.add(fake::kQueryMethod, fake::one_row_reply());
  scenario.add(fake::kLogoutMethod, fake::logout_reply());
  return scenario;
}

// A session the server refuses: the run ends with the refusal, and nothing is logged out.
fake::Scenario refused_login_scenario() {
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod,
               fake::text_reply(fake::kLoginMethod, "success: false session_id: 5"));
  return scenario;
}

// A table, a statement that finds its session killed, the new login, a MessagePack result of
// two batches on the new session, and its logout.
fake::Scenario killed_session_scenario() {
  fake::Scenario scenario;
  scenario.add(fake::kLoginMethod, fake::login_reply(5, 2));
  scenario.add(fake::kQueryMethod, people_reply());
  scenario.add(fake::kQueryMethod, fake::status(13, "x The current session has been killed. y"));
  scenario.add(fake::kLoginMethod, fake::login_reply(6, 3));
  for (fake::Answer& batch :
       fake::generated_batches({fake::BatchEncoding::MessagePack, 3, "", {}}, 2)) {
    scenario.add(fake::kQueryMethod, std::move(batch));
  }
  scenario.add(fake::kLogoutMethod, fake::logout_reply());
  return scenario;
}

// Where the runs of one process connect and what files they read. Every run of the process
// talks to one server: the first run fills the process-wide configuration, its endpoint
// included, and every later run finds it filled. So the configuration file names the very
// user, password and endpoint that the command lines give.
struct Setting {
  std::string endpoint;
  std::string config_path;
  std::string statement_path;
};

struct Swept {
  fake::Scenario scenario;
  std::vector<std::string> options;  // after the program's name
  // What the whole run shows on its output or error stream, in part: the step it is made for.
  std::string shows;
  // The standard input of a shell, which reads it plainly, as from a pipe.
  std::optional<std::string> shell_input = std::nullopt;
};

// The connection is waited for far longer than any load can make it take: a run that did not
// connect in time would tell how loaded the machine is, not how the client meets no memory.
constexpr const char* kConnectTimeout = "600";

std::vector<std::string> with_login(const Setting& setting, std::vector<std::string> more) {
  std::vector<std::string> options = {"-u", "root", "-p", "pw", "-e", setting.endpoint};
  options.insert(options.end(),
                 {"--connect-timeout", kConnectTimeout, "--config-path", "none.toml"});
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

Swept three_statements(const Setting& setting) {
  return {three_encodings_scenario(),
          with_login(setting, {"-q", "match pb; match mp; match arrow"}), "| 3  | c    | [2, 3] |"};
}

Swept undecodable_data_set(const Setting& setting) {
  return {undecodable_scenario(), with_login(setting, {"-q", "match one; match bad"}),
          "error: failed to decode Protobuf message"};
}

Swept statement_file(const Setting& setting) {
  return {two_rows_scenario(), with_login(setting, {"-f", setting.statement_path}), "| 1 |\n"};
}

// Without the user, password and endpoint on the command line, a configuration file that cannot
// be read stops the run.
Swept configuration_file(const Setting& setting) {
  return {two_rows_scenario(),
          {"--config-path", setting.config_path, "-q", "match people; match one"},
          "| 1 |\n"};
}

Swept refused_login(const Setting& setting) {
  return {refused_login_scenario(), with_login(setting, {"-q", "match one"}),
          "Error: AuthError(\"Authentication failed!\")\n"};
}

// The entries before the last are short: the history file they make is read without an
// allocation of its own, so that no save takes what it holds as too large to read (and writes
// it whole, which no run could tell from a save that read it). The last, longer than a short
// string holds, makes the reading of a line allocate.
Swept piped_shell(const Setting& setting) {
  return {killed_session_scenario(), with_login(setting, {}),
          "Attempting to reconnect...\nconnect to db",
          "a;\nb;\nmatch the rows of the last statement;\nquit\n"};
}

// One run swept, by the name its tests carry.
struct SweptCase {
  const char* name;
  Swept (*make)(const Setting&);
};

void PrintTo(const SweptCase& swept, std::ostream* out) { *out << swept.name; }

const SweptCase kSweptCases[] = {
    {"ThreeStatementsAndTheLogout", &three_statements},
    {"ADataSetThatDoesNotDecode", &undecodable_data_set},
    {"AStatementFile", &statement_file},
    {"AConfigurationFile", &configuration_file},
    {"ARefusedLogin", &refused_login},
    {"APipedShellWhoseKilledSessionLogsInAgain", &piped_shell},
};

// ---- One run.

// The standard input of the process reads the file at `path` while it lives.
class StandardInputFrom {
 public:
  explicit StandardInputFrom(const std::string& path) : saved_(dup(STDIN_FILENO)) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (saved_ < 0 || file < 0 || dup2(file, STDIN_FILENO) < 0) std::abort();
    close(file);
  }
  ~StandardInputFrom() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;

 private:
  int saved_;
};

struct Ran {
  int exit_status = -1;
  std::optional<std::string> stop;  // the message of an immediate stop (exit status 101)
  std::string out;                  // with its elapsed times masked
  std::string err;
  std::uint64_t asked = 0;    // allocations asked for, refused ones included
  std::uint64_t refused = 0;  // by the count
  std::uint64_t calls = 0;    // the calls begun
  std::uint64_t calls_before_refusal = 0;
  std::vector<std::string> methods;  // the requests the server received, in order
};

// What the run counted, taken as its budget ends, however the run left it.
struct Counted {
  const BatchBudget& budget;
  const CallsBegun& calls;
  Ran& ran;

  ~Counted() {
    ran.asked = budget.allocations() + budget.refused();
    ran.refused = budget.refused();
    ran.calls = calls.all();
    ran.calls_before_refusal = calls.before_refusal();
  }
};

// The methods of the requests the server receives, as they arrive on its threads.
class ReceivedMethods {
 public:
  void add(const std::string& method) {
    const std::lock_guard lock(mutex_);
    methods_.push_back(method);
  }
  // Those received since the last take.
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(methods_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> methods_;
};

// The client's run of `swept` against `server`, which plays its scenario from its start, under
// the outer budget `limits`. The output goes to a string that has `out_room` bytes made before
// the budget: the standard output stream that it stands for takes no memory of the run's. The
// server has answered each request of the run before the run goes on, so `received` holds all
// of them once it has ended.
Ran run(fake::FakeServer& server, ReceivedMethods& received, const Swept& swept,
        const std::string& shell_input_path, BatchBudgetLimits limits, std::size_t out_room) {
  server.replay(swept.scenario);
  (void)received.take();
  std::vector<std::string_view> command_line = {"velmoran-client"};
  command_line.insert(command_line.end(), swept.options.begin(), swept.options.end());
  std::optional<StandardInputFrom> input;
  if (swept.shell_input) input.emplace(shell_input_path);
  Ran ran;
  std::string out;
  out.reserve(out_room);
  ::testing::internal::CaptureStderr();
  try {
    const BatchBudget budget(limits);
    const CallsBegun calls(budget);
    const Counted counted{budget, calls, ran};
    ran.exit_status = run_program(command_line, MissingStandardStreams{}, OutputSink(out));
  } catch (const ImmediateStop& stop) {
    ran.exit_status = kImmediateStopExitStatus;
    ran.stop = stop.message();
  }
  ran.err = ::testing::internal::GetCapturedStderr();
  ran.out = masked_times(out);
  ran.methods = received.take();
  return ran;
}

// ---- How a run may end.

enum class Ending {
  // As the whole run, nothing refused: the k-th allocation was one of gRPC's own, which
  // nothing refuses, or there were fewer.
  Unrefused,
  // Status 1 and the one line of the memory error, after the start of what the whole run
  // printed.
  MemoryError,
  // In the shell, the statement's memory error told on its line instead of its result, and
  // the shell going on to its end.
  StatementMemoryError,
  // The immediate stop on a file that does not fit in the memory left: the `-f` file cannot
  // be read, the configuration file is unreadable (and nothing else names the server), the
  // history file cannot be saved.
  FileStop,
  // In the shell, the line read that found no memory, which ends the shell ("Error: Io(…)").
  LineReadFailure,
  // As the whole run, the refusal absorbed by the logout, whose failure the run ignores by
  // design.
  InTheLogout,
};

constexpr std::string_view kMemoryLineStart = "Error: MemoryQuotaExceeded(\"";
constexpr std::string_view kFailedCallLineStart = "error: ";
// The shell's prompt, "root@velmoran [{graph id}]> ".
constexpr std::string_view kPromptStart = "root@velmoran [";
constexpr std::string_view kPromptEnd = "]> ";

// One line: "Error: MemoryQuotaExceeded(" and a quoted message.
bool is_memory_report(std::string_view err) {
  return err.starts_with(kMemoryLineStart) && err.ends_with("\")\n") &&
         err.find('\n') == err.size() - 1 && err.size() > kMemoryLineStart.size() + 3;
}

// How the client tells the system's ENOMEM.
std::string os_memory_text() {
  return std::string(std::strerror(ENOMEM)) + " (os error " + std::to_string(ENOMEM) + ")";
}

bool same_as(const Ran& ran, const Ran& whole) {
  return ran.exit_status == whole.exit_status && ran.stop == whole.stop && ran.out == whole.out &&
         ran.err == whole.err;
}

bool holds_a_line_starting(std::string_view text, std::string_view start) {
  if (text.starts_with(start)) return true;
  const std::string line_start = "\n" + std::string(start);
  return text.find(line_start) != std::string_view::npos;
}

// Where the run's refusal fell, as the run tells it: in the logout when the whole run ends with
// one and this run had begun its call before the refusal, or the logout's is the one call of the
// whole run that this run never began (the refusal ended it before its call).
bool refused_in_the_logout(const Ran& ran, const Ran& whole) {
  if (whole.methods.empty() || whole.methods.back() != fake::kLogoutMethod) return false;
  if (ran.calls_before_refusal == whole.calls) return true;
  return ran.calls == whole.calls - 1 && ran.calls_before_refusal == ran.calls &&
         std::vector(whole.methods.begin(), whole.methods.end() - 1) == ran.methods;
}

// What the shell printed after its last prompt.
std::string_view after_last_prompt(std::string_view out) {
  const std::size_t prompt = out.rfind(kPromptEnd);
  return prompt == std::string_view::npos ? out : out.substr(prompt + kPromptEnd.size());
}

// `before`, what a statement's failure followed, is the start of the whole output, but for the
// line end that puts the failure on a line of its own.
bool is_start_of(std::string_view before, std::string_view whole) {
  if (whole.starts_with(before)) return true;
  return before.ends_with('\n') && whole.starts_with(before.substr(0, before.size() - 1));
}

// The run stands where a line begins: at its start, after a line end or after a prompt.
bool at_a_line_start(std::string_view before) {
  return before.empty() || before.ends_with('\n') || before.ends_with(kPromptEnd);
}

using Verdict = Result<Ending, std::string>;

// The last whole line of `text`.
std::string_view last_line(std::string_view text) {
  if (!text.ends_with('\n')) return {};
  const std::size_t end = text.size() - 1;
  const std::size_t start = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
  return text.substr(start == std::string_view::npos ? 0 : start + 1);
}

Verdict memory_error(const Swept& swept, const Ran& ran, const Ran& whole) {
  if (!is_memory_report(ran.err)) return fail("its error line is not the memory error");
  if (!whole.out.starts_with(ran.out)) return fail("its output is not the start of the whole's");
  // A failed call tells its failure as it ends, and a list of statements ends with it: only the
  // final report of that failure may then find no memory, not the failure's own code. (The
  // shell goes on after it, and its own steps may find none.)
  if (!swept.shell_input && last_line(ran.out).starts_with(kFailedCallLineStart) &&
      ran.err != kUnformattedMemoryReport) {
    return fail("the failure its output told is not the failure it ends with");
  }
  return Ending::MemoryError;
}

// The shell goes on after a statement's memory error, but not as the whole run did: the server
// plays its answers in order, and a statement that never asked for its answer leaves it to the
// next. So what follows is only checked to be the shell's next prompt, with the run ending as
// the whole run ends.
Verdict statement_memory_error(const Ran& ran, const Ran& whole) {
  const std::string_view out = ran.out;
  const std::size_t at = out.find(kMemoryLineStart);
  const std::size_t line_end = out.find('\n', at);
  if (at == std::string::npos || line_end == std::string::npos) {
    return fail("its output differs without a memory error");
  }
  const std::string_view before = out.substr(0, at);
  const std::string_view after = out.substr(line_end + 1);
  if (!is_memory_report(out.substr(at, line_end + 1 - at))) return fail("no memory error line");
  if (!at_a_line_start(before)) return fail("the memory error does not begin its own line");
  if (!is_start_of(before, whole.out)) return fail("what came before it is not the whole's");
  const std::size_t prompt = before.rfind(kPromptEnd);
  if (prompt == std::string_view::npos) return fail("it follows no prompt");
  if (holds_a_line_starting(before.substr(prompt + kPromptEnd.size()), kFailedCallLineStart)) {
    return fail("its statement told another failure before the memory error");
  }
  if (!after.starts_with(kPromptStart) || after.find(kMemoryLineStart) != std::string::npos) {
    return fail("the shell did not go on after it");
  }
  if (after_last_prompt(out) != after_last_prompt(whole.out) || ran.methods.empty() ||
      ran.methods.back() != whole.methods.back()) {
    return fail("the shell did not end as the whole run's did");
  }
  return Ending::StatementMemoryError;
}

Verdict file_stop(const Ran& ran, const Ran& whole) {
  const std::string& stop = *ran.stop;
  const bool memory_stop = stop == "could not read file: " + os_memory_text() ||
                           stop == kMinimumRunnableSetMessage ||
                           (stop.starts_with("the history file cannot be saved: cannot write ") &&
                            stop.find(os_memory_text()) != std::string::npos);
  if (!memory_stop) return fail("it stopped at once: " + stop);
  if (!ran.err.empty()) return fail("it told more than its stop");
  if (!whole.out.starts_with(ran.out)) return fail("its output is not the start of the whole's");
  return Ending::FileStop;
}

// The shell's line when its read found no memory.
std::string failed_read_line() { return "Error: Io(" + os_memory_text() + ")\n"; }

Verdict line_read_failure(const Ran& ran, const Ran& whole) {
  const std::string line = failed_read_line();
  const std::string_view before = std::string_view(ran.out).substr(0, ran.out.size() - line.size());
  if (!ran.err.empty()) return fail("it told more than the failed read");
  if (!before.ends_with(kPromptEnd) || !whole.out.starts_with(before)) {
    return fail("the failed read does not follow a prompt of the whole's");
  }
  return Ending::LineReadFailure;
}

// How the run `ran`, whose k-th allocation failed, ended beside the whole run, or why that is
// not how a run without memory may end.
Verdict ending_of(const Swept& swept, const Ran& ran, const Ran& whole) {
  if (ran.refused == 0) {
    if (same_as(ran, whole)) return Ending::Unrefused;
    return fail("it ended otherwise with nothing refused");
  }
  if (same_as(ran, whole)) {
    if (refused_in_the_logout(ran, whole)) return Ending::InTheLogout;
    return fail("it absorbed a refusal outside the logout");
  }
  if (ran.stop) return file_stop(ran, whole);
  if (ran.exit_status == kRunErrorExitStatus) return memory_error(swept, ran, whole);
  if (!swept.shell_input || ran.exit_status != whole.exit_status || ran.err != whole.err) {
    return fail("it ended neither as the whole run nor with the memory error");
  }
  if (ran.out.ends_with(failed_read_line())) return line_read_failure(ran, whole);
  return statement_memory_error(ran, whole);
}

// ---- The sweep.

// The failure points looked at, at most. Most of a run's allocations are gRPC's, which the
// k-th alone never refuses, so that mode looks at every point of a run, or nearly. From the
// k-th on, a point among gRPC's refuses the first allocation of ours after it: a sparser sample
// still meets each step, and most of its runs end at their first refusal.
std::uint64_t most_points(const SweepMode& mode) {
  return mode.count_refusal == CountRefusal::AtLimitOnly ? 1200 : 300;
}

// The environment of the runs of a process: one server, the files, a home folder for the
// shell's history.
class RunAllocationSweep : public ::testing::TestWithParam<SweptCase> {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<testing::TempDir>();
    received_ = std::make_unique<ReceivedMethods>();
    server_ =
        fake::FakeServer::start({}, [received = received_.get()](const fake::Request& request) {
          received->add(request.method);
        });
    if (const char* home = std::getenv("HOME")) home_ = home;
    setenv("HOME", folder_->path().c_str(), 1);
  }
  static void TearDownTestSuite() {
    if (home_) setenv("HOME", home_->c_str(), 1);
    server_.reset();
    received_.reset();
    folder_.reset();
  }

  static Setting setting() {
    const std::string endpoint = server_->endpoint();
    const std::string config = "user = \"root\"\npassword = \"pw\"\nendpoint = \"" + endpoint +
                               "\"\nbatch_size = 32\nconnect_timeout = " + kConnectTimeout + "\n";
    return {endpoint, folder_->write("client.toml", config).string(),
            folder_->write("statements.sql", "match people;\nmatch one;\n").string()};
  }

  void sweep(const SweepMode& mode) const;

 private:
  static inline std::unique_ptr<testing::TempDir> folder_;
  static inline std::unique_ptr<ReceivedMethods> received_;
  static inline std::unique_ptr<fake::FakeServer> server_;
  static inline std::optional<std::string> home_;
};

void RunAllocationSweep::sweep(const SweepMode& mode) const {
  ASSERT_NE(server_, nullptr);
  const Setting shared = setting();
  const Swept swept = GetParam().make(shared);
  const std::string input_path =
      swept.shell_input ? folder_->write("shell input", *swept.shell_input).string() : "";
  const std::filesystem::path history = folder_->file(".velmoran.history");
  const auto run_with = [&](BatchBudgetLimits limits, std::size_t out_room) {
    // Each run's shell starts without a history, as the first does.
    std::filesystem::remove(history);
    return run(*server_, *received_, swept, input_path, limits, out_room);
  };
  const BatchBudgetLimits unlimited{.bytes = std::numeric_limits<std::size_t>::max()};
  (void)run_with(unlimited, 0);
  const Ran whole = run_with(unlimited, 0);
  ASSERT_TRUE(whole.out.starts_with("connect to db http://" + shared.endpoint))
      << whole.out << whole.err;
  ASSERT_FALSE(whole.stop) << *whole.stop;
  ASSERT_NE((whole.out + whole.err).find(swept.shows), std::string::npos) << whole.out << whole.err;
  const std::size_t out_room = 2 * whole.out.size() + 4096;
  const std::vector<std::uint64_t> points = failure_points(whole.asked, most_points(mode));
  std::map<Ending, std::uint64_t> endings;
  for (const std::uint64_t k : points) {
    const Ran ran = run_with(mode.limits(k), out_room);
    const Verdict verdict = ending_of(swept, ran, whole);
    ASSERT_TRUE(verdict.ok()) << "allocation " << k << " of " << whole.asked << ": "
                              << verdict.error() << "; status " << ran.exit_status << ", "
                              << ran.refused << " refused, calls " << ran.calls_before_refusal
                              << " of " << ran.calls << " begun before it (the whole run "
                              << whole.calls << ")\n"
                              << ran.stop.value_or("") << ran.out << "\n---\n"
                              << ran.err;
    ++endings[*verdict];
  }
  const Ran next = run_with(unlimited, out_room);
  EXPECT_TRUE(same_as(next, whole)) << next.out << next.err;
  std::cout << GetParam().name << ", " << sweep_mode_name(mode) << ": " << whole.asked
            << " allocations in the whole run, " << points.size() << " failure points ("
            << endings[Ending::Unrefused] << " unrefused, " << endings[Ending::MemoryError]
            << " memory errors, " << endings[Ending::StatementMemoryError]
            << " statement memory errors, " << endings[Ending::FileStop] << " file stops, "
            << endings[Ending::LineReadFailure] << " failed line reads, "
            << endings[Ending::InTheLogout] << " absorbed by the logout)\n";
}

TEST_P(RunAllocationSweep, TheKthAllocationAloneFailingEndsTheRunAsARunWithoutMemoryMay) {
  sweep({.count_refusal = CountRefusal::AtLimitOnly, .count_refuses_unrefused = true});
}

TEST_P(RunAllocationSweep, EveryAllocationFromTheKthOnFailingEndsTheRunAsARunWithoutMemoryMay) {
  sweep({.count_refusal = CountRefusal::FromLimitOn});
}

INSTANTIATE_TEST_SUITE_P(Runs, RunAllocationSweep, ::testing::ValuesIn(kSweptCases),
                         [](const ::testing::TestParamInfo<SweptCase>& swept) {
                           return std::string(swept.param.name);
                         });

}  // namespace
}  // namespace velmoran
