// What the end-to-end suites share to reach the fake server: the options that log in as
// root without reading a configuration file, the lines a login prints, and a fixture that
// starts the in-process server on a scenario and runs the client against it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/request_fields.h"
#include "e2e/terminal_client.h"
#include "fake_server/fake_server.h"

namespace velmoran::e2e {

// Logs in to `endpoint` as root; "none.toml" keeps any configuration file out of the run.
inline std::vector<std::string> connect_args(const std::string& endpoint) {
  return {"-u", "root", "-p", "pw", "-e", endpoint, "--config-path", "none.toml"};
}

// What the client prints once it has logged in to `endpoint`.
inline std::string login_lines(const std::string& endpoint) {
  return "connect to db http://" + endpoint + "\nWelcome to Velmoran\nCurrent Graph is: None\n";
}

// A scenario file for the server program: a login, `queries` answers of one row each, a
// logout.
inline std::string one_row_scenario_file(int queries) {
  std::string text = "login\n  message 08 01 10 05 18 02\n";
  if (queries > 0) {
    text += "query\n  message 08 03 12 09 0a 01 6e 12 04 0a 02 28 01\n  repeat " +
            std::to_string(queries) + "\n";
  }
  return text + "logout\n  text\n";
}

// The statements of the Query requests among `requests`, in order.
inline std::vector<std::string> queried_statements(const std::vector<fake::Request>& requests) {
  std::vector<std::string> sent;
  for (const fake::Request& request : requests) {
    if (request.method == fake::kQueryMethod) sent.push_back(fields_of(request.body).bytes[2]);
  }
  return sent;
}

// The client run in `dir_`, against the in-process server that start() brings up.
class ClientFixture : public ::testing::Test {
 protected:
  void start(fake::Scenario scenario) {
    server_ = fake::FakeServer::start(std::move(scenario));
    ASSERT_NE(server_, nullptr);
  }

  std::vector<std::string> connect_args() const { return e2e::connect_args(server_->endpoint()); }
  std::string login_lines() const { return e2e::login_lines(server_->endpoint()); }

  // HOME stays the harness's own fresh folder: see run_at_home().
  ClientResult run(std::vector<std::string> args, std::string stdin_bytes = "") const {
    return run_client(client_run(std::move(args), std::move(stdin_bytes)));
  }

  ClientResult run_connected(const std::vector<std::string>& extra,
                             std::string stdin_bytes = "") const {
    return run_client(connected_run(extra, std::move(stdin_bytes)));
  }

  // run_connected for each of `extras`, side by side (run_clients), results in order.
  std::vector<ClientResult> run_connected_each(
      const std::vector<std::vector<std::string>>& extras) const {
    std::vector<ClientRun> runs;
    for (const std::vector<std::string>& extra : extras) runs.push_back(connected_run(extra));
    return run_clients(runs);
  }

  // For suites that look at what the client keeps in its home folder (the history).
  ClientResult run_at_home(std::vector<std::string> args, std::string stdin_bytes = "") const {
    ClientRun at_home = client_run(std::move(args), std::move(stdin_bytes));
    at_home.env["HOME"] = dir_.path().string();
    return run_client(at_home);
  }

  // The methods of the requests the server received, in order.
  std::vector<std::string> methods() const {
    std::vector<std::string> names;
    for (const fake::Request& request : server_->requests()) names.push_back(request.method);
    return names;
  }

  TempDir dir_;
  std::unique_ptr<fake::FakeServer> server_;

 private:
  ClientRun connected_run(const std::vector<std::string>& extra,
                          std::string stdin_bytes = "") const {
    std::vector<std::string> args = connect_args();
    args.insert(args.end(), extra.begin(), extra.end());
    return client_run(std::move(args), std::move(stdin_bytes));
  }

  ClientRun client_run(std::vector<std::string> args, std::string stdin_bytes) const {
    ClientRun run_in_dir;
    run_in_dir.args = std::move(args);
    run_in_dir.stdin_bytes = std::move(stdin_bytes);
    run_in_dir.working_dir = dir_.path();
    return run_in_dir;
  }
};

// The client on a pseudo-terminal. The terminal tests fork, so the server runs in a process
// of its own rather than on threads of the test's, and records its requests in a file.
class TerminalClientFixture : public ::testing::Test {
 protected:
  void start(const std::string& scenario_file, std::size_t columns = 80, std::size_t rows = 24,
             const std::string& term = "xterm") {
    server_ =
        std::make_unique<FakeServerProcess>(dir_.write("scenario.txt", scenario_file), record());
    ASSERT_NE(server_->port(), 0);
    client_ = std::make_unique<TerminalClient>(e2e::connect_args(server_->endpoint()), home_.path(),
                                               columns, rows, term);
    ASSERT_TRUE(client_->started());
  }

  std::vector<fake::Request> requests() const { return recorded_requests(record()); }
  std::filesystem::path record() const { return dir_.path() / "requests.txt"; }

  TempDir dir_;
  TempDir home_;
  std::unique_ptr<FakeServerProcess> server_;
  std::unique_ptr<TerminalClient> client_;
};

}  // namespace velmoran::e2e
