// velmoran-fake-server SCENARIO_FILE [--record FILE]
//
// Serves the scenario on 127.0.0.1, prints the port and a line end on stdout, and runs
// until SIGINT or SIGTERM. With --record, every request is appended to FILE as it arrives,
// one line each: the method, a space, the body in hex.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "fake_server/fake_server.h"
#include "fake_server/scenario_file.h"

namespace {

int usage() {
  std::cerr << "usage: velmoran-fake-server SCENARIO_FILE [--record FILE]\n";
  return 2;
}

bool read_file(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmoran::fake;
  std::string scenario_path;
  std::string record_path;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--record" && i + 1 < argc) {
      record_path = argv[++i];
    } else if (scenario_path.empty() && !arg.empty() && arg[0] != '-') {
      scenario_path = arg;
    } else {
      return usage();
    }
  }
  if (scenario_path.empty()) return usage();
  std::string text;
  if (!read_file(scenario_path, text)) {
    std::cerr << "velmoran-fake-server: cannot read " << scenario_path << "\n";
    return 1;
  }
  ScenarioParse parse = parse_scenario(text);
  if (!parse.error.empty()) {
    std::cerr << "velmoran-fake-server: " << scenario_path << ": " << parse.error << "\n";
    return 1;
  }

  // Block the stop signals before any server thread starts, so only sigwait sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::mutex record_mutex;
  std::ofstream record;
  if (!record_path.empty()) {
    record.open(record_path, std::ios::app);
    if (!record) {
      std::cerr << "velmoran-fake-server: cannot write " << record_path << "\n";
      return 1;
    }
  }
  RequestObserver observer;
  if (record.is_open()) {
    observer = [&](const Request& request) {
      std::lock_guard lock(record_mutex);
      record << request.method << ' ' << hex_from_bytes(request.body) << std::endl;
    };
  }
  std::unique_ptr<FakeServer> server = FakeServer::start(std::move(parse.scenario), observer);
  if (!server) {
    std::cerr << "velmoran-fake-server: cannot listen on 127.0.0.1\n";
    return 1;
  }
  std::cout << server->port() << std::endl;
  int signal = 0;
  sigwait(&stop_signals, &signal);
  server->shutdown();
  return 0;
}
