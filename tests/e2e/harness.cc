#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <stdexcept>

namespace velmoran::e2e {
namespace {

// Variables handed down from the test's own environment: the program search path and the
// sanitizer settings of the test run. Everything else the client sees is set by the test.
constexpr const char* kInherited[] = {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"};

std::map<std::string, std::string> child_environment(const ClientRun& run,
                                                     const std::filesystem::path& home) {
  std::map<std::string, std::string> env;
  for (const char* name : kInherited)
    if (const char* value = std::getenv(name)) env[name] = value;
  env["HOME"] = home.string();
  for (const auto& [name, value] : run.env) env[name] = value;
  return env;
}

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    read_end = fds[0];
    write_end = fds[1];
  }
};

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Everything the child needs is built before fork: after it, only async-signal-safe calls.
struct ExecArgs {
  std::vector<std::string> strings;
  std::vector<char*> argv;
  std::vector<char*> envp;
  ExecArgs(const std::string& program, const std::vector<std::string>& args,
           const std::map<std::string, std::string>& env) {
    strings.push_back(program);
    strings.insert(strings.end(), args.begin(), args.end());
    std::size_t arg_count = strings.size();
    for (const auto& [name, value] : env) strings.push_back(name + "=" + value);
    for (std::size_t i = 0; i < strings.size(); ++i) {
      (i < arg_count ? argv : envp).push_back(strings[i].data());
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);
  }
};

// A limit of `kib` KiB on `resource`, soft and hard alike, as ulimit sets one; 0 leaves the
// test's own.
bool limit_to(decltype(RLIMIT_AS) resource, std::uint64_t kib) {
  if (kib == 0) return true;
  const rlim_t bytes = kib == kNoStackLimit ? RLIM_INFINITY : kib * 1024;
  const rlimit limit{bytes, bytes};
  return setrlimit(resource, &limit) == 0;
}

// A plain pointer for the folder, so that nothing is allocated in the child: another thread
// may have held the allocator's lock at the fork. The limits of `limits`, when given, are set
// last, the address-space one after the stack's, so that they bound the program and nothing of
// the test.
[[noreturn]] void exec_child(const ExecArgs& exec, const char* dir, int in, int out, int err,
                             const ClientRun* limits = nullptr) {
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  signal(SIGPIPE, SIG_DFL);
  if (chdir(dir) == 0 && (limits == nullptr || (limit_to(RLIMIT_STACK, limits->stack_kib) &&
                                                limit_to(RLIMIT_AS, limits->address_space_kib)))) {
    execve(exec.argv[0], exec.argv.data(), exec.envp.data());
  }
  _exit(127);
}

// Feeds stdin and drains stdout and stderr until both close or the time limit passes.
bool pump(int& in, int& out, int& err, const std::string& input, ClientResult& result,
          std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  std::size_t written = 0;
  if (input.empty()) close_fd(in);
  char buffer[65536];
  while (out >= 0 || err >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
    if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      int& fd = i == 0 ? out : err;
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close_fd(fd);
      }
    }
    if (in >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t sent = write(in, input.data() + written, input.size() - written);
      if (sent > 0) written += static_cast<std::size_t>(sent);
      if (sent < 0 && errno != EINTR && errno != EAGAIN)
        close_fd(in);  // the client stopped reading
      if (written == input.size()) close_fd(in);
    }
  }
  return true;
}

// Waits for the child's end; a child that closed its output but lives on is killed when
// `grace` has passed.
int reap(pid_t pid, std::chrono::milliseconds grace, bool& killed) {
  auto deadline = std::chrono::steady_clock::now() + grace;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      killed = true;
      waitpid(pid, &status, 0);
      break;
    }
    usleep(2000);
  }
  return status;
}

}  // namespace

std::string client_path() { return VELMORAN_CLIENT_PATH; }

std::filesystem::path source_dir() { return VELMORAN_SOURCE_DIR; }

std::string fake_server_program_path() { return VELMORAN_FAKE_SERVER_PATH; }

ClientResult run_client(const ClientRun& run) { return run_program(client_path(), run); }

std::vector<ClientResult> run_clients(const std::vector<ClientRun>& runs) {
  std::vector<std::future<ClientResult>> running;
  for (const ClientRun& run : runs)
    running.push_back(std::async(std::launch::async, [&run] { return run_client(run); }));
  std::vector<ClientResult> results;
  for (std::future<ClientResult>& result : running) results.push_back(result.get());
  return results;
}

ClientResult run_program(const std::string& program, const ClientRun& run) {
  // Writing to a client that has stopped reading must fail, not end the test process.
  signal(SIGPIPE, SIG_IGN);
  TempDir home;
  const std::string dir = (run.working_dir.empty() ? home.path() : run.working_dir).string();
  ExecArgs exec(program, run.args, child_environment(run, home.path()));
  Pipe in, out, err;
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    exec_child(exec, dir.c_str(), in.read_end, out.write_end, err.write_end, &run);
  }
  close_fd(in.read_end);
  close_fd(out.write_end);
  close_fd(err.write_end);
  fcntl(in.write_end, F_SETFL, O_NONBLOCK);

  ClientResult result;
  result.timed_out =
      !pump(in.write_end, out.read_end, err.read_end, run.stdin_bytes, result, run.time_limit);
  if (result.timed_out) kill(pid, SIGKILL);
  close_fd(in.write_end);
  close_fd(out.read_end);
  close_fd(err.read_end);
  int status =
      reap(pid, result.timed_out ? std::chrono::milliseconds(0) : run.time_limit, result.timed_out);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

FakeServerProcess::FakeServerProcess(const std::filesystem::path& scenario_file,
                                     const std::filesystem::path& record_file,
                                     std::chrono::milliseconds time_limit) {
  std::vector<std::string> args = {scenario_file.string()};
  if (!record_file.empty()) args.insert(args.end(), {"--record", record_file.string()});
  std::map<std::string, std::string> env;
  for (const char* name : kInherited)
    if (const char* value = std::getenv(name)) env[name] = value;
  ExecArgs exec(fake_server_program_path(), args, env);
  Pipe in, out;
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The server's stderr stays the test's own, so that its complaints are seen.
  if (pid == 0) exec_child(exec, ".", in.read_end, out.write_end, 2);
  pid_ = pid;
  close_fd(in.read_end);
  close_fd(out.write_end);
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + time_limit;
  char byte;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{out.read_end, POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
    if (read(out.read_end, &byte, 1) != 1) break;
    line.push_back(byte);
  }
  close_fd(in.write_end);
  close_fd(out.read_end);
  port_ = std::atoi(line.c_str());
}

FakeServerProcess::~FakeServerProcess() { stop(); }

void FakeServerProcess::stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  bool killed = false;
  reap(pid_, std::chrono::milliseconds(30000), killed);
  pid_ = -1;
}

std::string describe(const ClientResult& result) {
  std::string text = "exit " + std::to_string(result.exit_code);
  if (result.signal != 0) text += ", signal " + std::to_string(result.signal);
  if (result.timed_out) text += ", killed at the time limit";
  return text + "\n--- stdout ---\n" + result.out + "--- stderr ---\n" + result.err;
}

}  // namespace velmoran::e2e
