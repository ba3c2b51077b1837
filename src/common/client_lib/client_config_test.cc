/*
 * Checks the fallback defaults of a default-built ClientConfig and the fill-once rules of
 * ConfigCell: the first fill wins over later fills and loads, a load runs at most once, a throwing
 * load leaves the cell fillable, and concurrent fillers agree on one winner.
 */
#include "common/client_lib/client_config.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "common/error/error_code.h"
#include "common/error/immediate_stop.h"

namespace velmoran {
namespace {

// A configuration that differs only in its user, so a test can tell which fill or load won.
ClientConfig config_for(std::string user) {
  ClientConfig config;
  config.user = std::move(user);
  return config;
}

TEST(ClientConfig, DefaultIsTheFallback) {
  const ClientConfig config;
  EXPECT_EQ(config.user, "");
  EXPECT_EQ(config.password, "");
  EXPECT_EQ(config.endpoint, "");
  EXPECT_EQ(config.graph_id, std::nullopt);
  EXPECT_EQ(config.graph_name, std::nullopt);
  EXPECT_EQ(config.batch_size, 32);
  EXPECT_EQ(config.connect_timeout, 10u);
  EXPECT_EQ(config.magic_key, std::nullopt);
  EXPECT_EQ(config.show_oid, std::nullopt);
  EXPECT_EQ(config.no_auth, std::nullopt);
}

TEST(ConfigCell, FirstFillWins) {
  ConfigCell cell;
  EXPECT_TRUE(cell.fill(config_for("first")));
  EXPECT_FALSE(cell.fill(config_for("second")));
  int loads = 0;
  const ClientConfig copy = cell.clone_or_fill([&] {
    ++loads;
    return config_for("loaded");
  });
  EXPECT_EQ(copy.user, "first");
  // The cell was already filled, so the load never ran.
  EXPECT_EQ(loads, 0);
}

TEST(ConfigCell, EmptyCellIsLoadedOnceThenKept) {
  ConfigCell cell;
  int loads = 0;
  const auto load = [&] {
    ++loads;
    return config_for("loaded");
  };
  EXPECT_EQ(cell.clone_or_fill(load).user, "loaded");
  EXPECT_EQ(cell.clone_or_fill(load).user, "loaded");
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(cell.fill(config_for("late")));
}

TEST(ConfigCell, FailedLoadLeavesCellEmpty) {
  ConfigCell cell;
  EXPECT_THROW(cell.clone_or_fill([]() -> ClientConfig { throw std::runtime_error("stop"); }),
               std::runtime_error);
  // call_once counts a throwing callable as not run, so this is the first fill that succeeds.
  EXPECT_TRUE(cell.fill(config_for("after")));
}

TEST(ConfigCell, ConcurrentFillersSeeOneValue) {
  ConfigCell cell;
  std::vector<std::thread> threads;
  std::vector<int> filled(8, 0);
  // Each thread tries to fill the cell with its own index as user; exactly one fill may report
  // true.
  for (std::size_t i = 0; i < 8; ++i) {
    threads.emplace_back(
        [&cell, &filled, i] { filled[i] = cell.fill(config_for(std::to_string(i))); });
  }
  for (auto& thread : threads) thread.join();
  int winners = 0;
  for (const int f : filled) winners += f;
  EXPECT_EQ(winners, 1);
  // The load is never called on a filled cell, so the user read back names the winning thread.
  const std::string user = cell.clone_or_fill([] { return config_for("never"); }).user;
  // The stored index must belong to the thread whose fill returned true.
  EXPECT_EQ(filled[std::stoul(user)], 1);
}

// No test of this program fills the process-wide cell, and a failed load leaves it empty.
TEST(CloneGlobalConfig, UnreadableFileIntoEmptyCellIsTheImmediateStop) {
  try {
    (void)clone_global_config("no_such_file.toml");
    FAIL() << "no immediate stop";
  } catch (const ImmediateStop& stop) {
    EXPECT_EQ(stop.message(),
              error_code_debug(ErrorCode::ConfigFileError("Failed to read configuration file")));
  }
}

}  // namespace
}  // namespace velmoran
