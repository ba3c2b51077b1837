#include "e2e/terminal_client.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "e2e/harness.h"

namespace velmoran::e2e {

namespace {

// The variables of every program on the terminal: its home, the search path and the
// sanitizers' options.
std::vector<std::string> environment(const std::filesystem::path& home,
                                     const std::optional<std::string>& term) {
  std::vector<std::string> env = {"HOME=" + home.string()};
  if (term) env.push_back("TERM=" + *term);
  for (const char* name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

std::vector<std::string> client_argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {client_path()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& string : strings) pointers.push_back(string.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool holds(std::string_view bytes, std::string_view text, std::size_t count) {
  std::size_t found = 0;
  for (std::size_t at = bytes.find(text); at != std::string_view::npos && found < count;
       at = bytes.find(text, at + text.size())) {
    ++found;
  }
  return found >= count;
}

// Appends what `descriptor` holds to `bytes`; false at its end or on a failure.
bool read_into(int descriptor, std::string& bytes) {
  char buffer[4096];
  const ssize_t got = read(descriptor, buffer, sizeof buffer);
  if (got <= 0) return false;
  bytes.append(buffer, static_cast<std::size_t>(got));
  return true;
}

// In the child, after login_tty() put the terminal on all three standard descriptors: the
// pipe's `write_end`, if any, takes the output's.
bool place_output(int write_end) {
  if (write_end < 0) return true;
  const bool placed = dup2(write_end, STDOUT_FILENO) >= 0;
  close(write_end);
  return placed;
}

// The signals that process `pid` catches, bit n - 1 for signal n; 0 where it cannot be told.
std::uint64_t caught_signals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigCgt:")) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

}  // namespace

TerminalClient::TerminalClient(const std::vector<std::string>& args,
                               const std::filesystem::path& home, std::size_t columns,
                               std::size_t rows, const std::optional<std::string>& term)
    : TerminalClient(client_argv(args), environment(home, term), home, columns, rows, false) {}

std::unique_ptr<TerminalClient> TerminalClient::interactive_bash(const std::filesystem::path& home,
                                                                 const std::string& prompt) {
  std::vector<std::string> env = environment(home, "xterm");
  env.push_back("PS1=" + prompt);
  // No history file in the test's home.
  env.push_back("HISTFILE=");
  std::vector<std::string> argv = {"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"};
  return std::unique_ptr<TerminalClient>(
      new TerminalClient(std::move(argv), std::move(env), home, 80, 24, false));
}

std::unique_ptr<TerminalClient> TerminalClient::output_piped(const std::vector<std::string>& args,
                                                             const std::filesystem::path& home) {
  return std::unique_ptr<TerminalClient>(
      new TerminalClient(client_argv(args), environment(home, "xterm"), home, 80, 24, true));
}

TerminalClient::TerminalClient(std::vector<std::string> argv, std::vector<std::string> env,
                               const std::filesystem::path& dir, std::size_t columns,
                               std::size_t rows, bool pipe_output) {
  std::vector<char*> argv_pointers = pointers_to(argv);
  std::vector<char*> env_pointers = pointers_to(env);
  const std::string dir_text = dir.string();
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // forkpty() in two steps, so that the modes are read before the client can change them.
  int client_side = -1;
  if (openpty(&terminal_, &client_side, nullptr, nullptr, &size) != 0) return;
  tcgetattr(client_side, &modes_at_start_);
  int output[2] = {-1, -1};
  if (pipe_output && pipe(output) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(terminal_);
    if (output[0] >= 0) close(output[0]);
    if (login_tty(client_side) == 0 && place_output(output[1]) && chdir(dir_text.c_str()) == 0) {
      execve(argv_pointers[0], argv_pointers.data(), env_pointers.data());
    }
    _exit(127);
  }
  // The client's ends stay open in the client alone, so that reading fails once it has gone.
  close(client_side);
  if (output[1] >= 0) close(output[1]);
  pipe_ = output[0];
}

std::string TerminalClient::command_line(const std::vector<std::string>& args) {
  // Single quotes keep every byte but a single quote, which none of the arguments holds.
  std::string line;
  for (const std::string& word : client_argv(args)) line += "'" + word + "' ";
  return line;
}

pid_t TerminalClient::foreground_group() const { return tcgetpgrp(terminal_); }

TerminalClient::~TerminalClient() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (terminal_ >= 0) close(terminal_);
  if (pipe_ >= 0) close(pipe_);
}

bool TerminalClient::wait_for(std::string_view text, std::size_t count) {
  return wait_until([&](const std::string& screen) { return holds(screen, text, count); });
}

bool TerminalClient::wait_until(const std::function<bool(const std::string&)>& done) {
  while (!done(screen_)) {
    if (!read_some()) return false;
  }
  return true;
}

bool TerminalClient::wait_for_output(std::string_view text, std::size_t count) {
  while (!holds(output_, text, count)) {
    if (!read_some()) return false;
  }
  return true;
}

bool TerminalClient::wait_for_caught(int signal_number) const {
  const std::uint64_t bit = std::uint64_t{1} << (signal_number - 1);
  // A guard against a client that never catches it, not a measure of anything.
  for (int tries = 0; tries < 1500; ++tries) {
    if ((caught_signals(pid_) & bit) != 0) return true;
    usleep(20000);
  }
  return false;
}

void TerminalClient::type(std::string_view keys) {
  ASSERT_EQ(write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void TerminalClient::resize(std::size_t columns, std::size_t rows) {
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ASSERT_EQ(ioctl(terminal_, TIOCSWINSZ, &size), 0);
}

void TerminalClient::send_signal(int signal_number) const {
  ASSERT_EQ(kill(pid_, signal_number), 0);
}

// The modes of the pair's far end, which a pseudo-terminal keeps while this end is open.
termios TerminalClient::modes() const {
  termios now = {};
  EXPECT_EQ(tcgetattr(terminal_, &now), 0);
  return now;
}

int TerminalClient::finish() {
  while (read_some()) {
  }
  int status = 0;
  // A client still running once its screen went silent is hung: it is killed, not waited for.
  for (int waits = 0; waitpid(pid_, &status, WNOHANG) == 0; ++waits) {
    if (waits == 100) kill(pid_, SIGKILL);
    usleep(100000);
  }
  reaped_ = true;
  wait_status_ = status;
  // The rest of the piped output, whose write end closed with the client.
  while (pipe_ >= 0 && read_into(pipe_, output_)) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TerminalClient::read_some() {
  // poll() passes over a descriptor of -1: the pipe once it has ended.
  pollfd ready[2] = {{terminal_, POLLIN, 0}, {pipe_, POLLIN, 0}};
  if (poll(ready, 2, 20000) <= 0) return false;
  if (ready[1].revents != 0 && !read_into(pipe_, output_)) {
    close(pipe_);
    pipe_ = -1;
  }
  // EIO once the client has closed the terminal.
  return ready[0].revents == 0 || read_into(terminal_, screen_);
}

::testing::AssertionResult same_modes(const termios& now, const termios& found) {
  const std::pair<const char*, bool> fields[] = {
      {"c_iflag", now.c_iflag == found.c_iflag},
      {"c_oflag", now.c_oflag == found.c_oflag},
      {"c_cflag", now.c_cflag == found.c_cflag},
      {"c_lflag", now.c_lflag == found.c_lflag},
      {"c_cc", std::equal(std::begin(now.c_cc), std::end(now.c_cc), std::begin(found.c_cc))},
  };
  for (const auto& [name, same] : fields) {
    if (!same) return ::testing::AssertionFailure() << name << " differs";
  }
  return ::testing::AssertionSuccess();
}

std::vector<fake::Request> recorded_requests(const std::filesystem::path& record) {
  std::ifstream file(record, std::ios::binary);
  std::vector<fake::Request> requests;
  for (std::string line; std::getline(file, line);) {
    const std::size_t space = line.find(' ');
    requests.push_back({line.substr(0, space), fake::bytes_from_hex(line.substr(space + 1)), {}});
  }
  return requests;
}

bool wait_for_recorded(const std::filesystem::path& record, std::string_view method) {
  // A guard against a client that never sends it, not a measure of anything.
  for (int tries = 0; tries < 1500; ++tries) {
    for (const fake::Request& request : recorded_requests(record)) {
      if (request.method == method) return true;
    }
    usleep(20000);
  }
  return false;
}

}  // namespace velmoran::e2e
