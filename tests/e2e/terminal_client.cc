#include "e2e/terminal_client.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "e2e/harness.h"

namespace velmoran::e2e {

TerminalClient::TerminalClient(std::vector<std::string> args, const std::filesystem::path& home,
                               std::size_t columns, std::size_t rows, const std::string& term) {
  std::vector<std::string> strings = {client_path()};
  strings.insert(strings.end(), args.begin(), args.end());
  const std::size_t arg_count = strings.size();
  strings.push_back("HOME=" + home.string());
  strings.push_back("TERM=" + term);
  for (const char* name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) strings.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> argv;
  std::vector<char*> envp;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    (i < arg_count ? argv : envp).push_back(strings[i].data());
  }
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const std::string dir = home.string();
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // forkpty() in two steps, so that the modes are read before the client can change them.
  int client_side = -1;
  if (openpty(&terminal_, &client_side, nullptr, nullptr, &size) != 0) return;
  tcgetattr(client_side, &modes_at_start_);
  pid_ = fork();
  if (pid_ == 0) {
    close(terminal_);
    if (login_tty(client_side) == 0 && chdir(dir.c_str()) == 0) {
      execve(argv[0], argv.data(), envp.data());
    }
    _exit(127);
  }
  // The client's end stays open in the client alone, so that reading fails once it has gone.
  close(client_side);
}

TerminalClient::~TerminalClient() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (terminal_ >= 0) close(terminal_);
}

bool TerminalClient::wait_for(std::string_view text, std::size_t count) {
  return wait_until([&](const std::string& screen) {
    std::size_t found = 0;
    for (std::size_t at = screen.find(text); at != std::string::npos && found < count;
         at = screen.find(text, at + text.size())) {
      ++found;
    }
    return found >= count;
  });
}

bool TerminalClient::wait_until(const std::function<bool(const std::string&)>& done) {
  while (!done(screen_)) {
    if (!read_some()) return false;
  }
  return true;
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
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TerminalClient::read_some() {
  pollfd ready = {terminal_, POLLIN, 0};
  if (poll(&ready, 1, 20000) <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(terminal_, buffer, sizeof buffer);
  if (got <= 0) return false;  // EIO once the client has closed the terminal
  screen_.append(buffer, static_cast<std::size_t>(got));
  return true;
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

}  // namespace velmoran::e2e
