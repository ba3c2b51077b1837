// The client on a pseudo-terminal: the test types keys, reads the screen's bytes, can change
// the terminal's size, signal the client and read the terminal's modes. Keys are typed only
// once the editor's prompt is drawn, when the terminal is in the editor's raw mode: before
// that the terminal's own line discipline would take them. The client leads a session of its
// own there, so no shell controls its process group; for job control, an interactive bash
// takes the terminal instead and the test starts the client as a job of it. With its standard
// output piped, as `velmoran-client … | tee log` runs it, the client draws nothing on the
// terminal: the interrupt key waits until it catches SIGINT, which it does while it reads a
// line.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_server/fake_server.h"

namespace velmoran::e2e {

class TerminalClient {
 public:
  // `term` is the client's TERM; without one, TERM is not set.
  TerminalClient(const std::vector<std::string>& args, const std::filesystem::path& home,
                 std::size_t columns = 80, std::size_t rows = 24,
                 const std::optional<std::string>& term = "xterm");
  // An interactive bash that reads its commands in the terminal's own line mode and shows
  // `prompt`; the programs it runs get TERM=xterm.
  static std::unique_ptr<TerminalClient> interactive_bash(const std::filesystem::path& home,
                                                          const std::string& prompt);
  // The client with its standard input and error on the terminal and its standard output
  // into a pipe that output() gathers; TERM=xterm.
  static std::unique_ptr<TerminalClient> output_piped(const std::vector<std::string>& args,
                                                      const std::filesystem::path& home);
  ~TerminalClient();
  TerminalClient(const TerminalClient&) = delete;
  TerminalClient& operator=(const TerminalClient&) = delete;

  // The command that runs the client with `args`, for a shell to read.
  static std::string command_line(const std::vector<std::string>& args);

  bool started() const { return pid_ > 0; }
  // The process group that the terminal's keys signal: the job in the foreground.
  pid_t foreground_group() const;

  // Reads until the screen holds `count` occurrences of `text` in all; false when the client
  // ends or stays silent for long before that.
  bool wait_for(std::string_view text, std::size_t count = 1);
  // Reads until `done` holds for the screen's bytes, with the same limits.
  bool wait_until(const std::function<bool(const std::string&)>& done);
  // Reads until the piped output holds `count` occurrences of `text`, with the same limits.
  bool wait_for_output(std::string_view text, std::size_t count = 1);
  // Waits until the client catches `signal_number` with a handler of its own, as the system
  // tells; false when it does not for long.
  bool wait_for_caught(int signal_number) const;

  void type(std::string_view keys);
  // Gives the terminal a new size, which signals the client.
  void resize(std::size_t columns, std::size_t rows);
  void send_signal(int signal_number) const;

  // The terminal's modes now, and as the client found them.
  termios modes() const;
  const termios& modes_at_start() const { return modes_at_start_; }

  // Reads the screen to its end and gives the exit status (-1 when killed) of the program
  // started on the terminal.
  int finish();
  // The whole status that finish() waited for.
  int wait_status() const { return wait_status_; }

  const std::string& screen() const { return screen_; }
  const std::string& output() const { return output_; }

 private:
  // Runs `argv` with the environment `env` in `dir`, its standard output into a pipe with
  // `pipe_output`.
  TerminalClient(std::vector<std::string> argv, std::vector<std::string> env,
                 const std::filesystem::path& dir, std::size_t columns, std::size_t rows,
                 bool pipe_output);

  // Reads what the terminal or the pipe holds; false once the terminal is silent for long or
  // closed. A guard against a hung client, not a measure of anything.
  bool read_some();

  int terminal_ = -1;
  int pipe_ = -1;  // the read end of the piped output, until its end
  termios modes_at_start_ = {};
  pid_t pid_ = -1;
  bool reaped_ = false;
  int wait_status_ = 0;
  std::string screen_;
  std::string output_;
};

// Whether the terminal's modes `now` are those `found`, field by field.
::testing::AssertionResult same_modes(const termios& now, const termios& found);

// The requests a FakeServerProcess appended to its record file, in order.
std::vector<fake::Request> recorded_requests(const std::filesystem::path& record);
// Waits until the record file holds a request of `method`; false when none comes for long.
bool wait_for_recorded(const std::filesystem::path& record, std::string_view method);

}  // namespace velmoran::e2e
