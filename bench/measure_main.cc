// velmoran-measure PROGRAM [ARGS...]
//
// Runs PROGRAM with its standard output on the null device and prints one line on the
// standard output stream: "elapsed_ms=N cpu_ms=C peak_rss_kib=M exit=S". The processor time
// (user and system) and the peak resident set size are the child's own, from wait4, so the
// measurement needs no tool of the machine.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: velmoran-measure PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("velmoran-measure: fork");
    return 1;
  }
  if (child == 0) {
    const int null_device = open("/dev/null", O_WRONLY);
    if (null_device < 0 || dup2(null_device, STDOUT_FILENO) < 0) _exit(126);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("velmoran-measure: wait4");
    return 1;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const auto millis = [](const timeval& time) {
    return static_cast<long long>(time.tv_sec) * 1000 + time.tv_usec / 1000;
  };
  std::printf("elapsed_ms=%lld cpu_ms=%lld peak_rss_kib=%ld exit=%d\n",
              static_cast<long long>(elapsed.count()),
              millis(usage.ru_utime) + millis(usage.ru_stime), usage.ru_maxrss, exit_status);
  return 0;
}
