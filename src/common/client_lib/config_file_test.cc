/*
 * Tests reading the configuration from text and from disk: required and optional keys, each way a
 * text becomes unreadable, the nesting limit, the extension rule, reading under an allocation cap,
 * and how merged_config overlays options, falls back, stops and checks the pairing.
 */
#include "common/client_lib/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "common/client_lib/toml_nesting.h"
#include "common/error/immediate_stop.h"
#include "support/allocation_cap_test_util.h"
#include "support/temp_dir_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::AllocationCap;
using ::velmoran::testing::kAllocationCapBytes;
using ::velmoran::testing::kPastAllocationCapBytes;

// The four required keys and nothing else; the optional keys stay absent and connect_timeout takes
// 10.
constexpr std::string_view kMinimal =
    "user = \"root\"\npassword = \"pw\"\nendpoint = \"127.0.0.1:9\"\nbatch_size = 100\n";

std::string minimal_with(std::string_view extra) {
  return std::string(kMinimal) + std::string(extra);
}

// A key of `parts` dotted parts, "a.a.…" = 1.
std::string dotted_key(std::size_t parts) {
  std::string key = "a";
  // Three parts give "a.a.a = 1", where each dot opens one more level of nested table.
  for (std::size_t i = 1; i < parts; ++i) key += ".a";
  return key + " = 1\n";
}

TEST(ConfigFile, MinimalFileLeavesOptionalKeysAbsent) {
  Result<ClientConfig> config = read_config_text(kMinimal);
  ASSERT_TRUE(config.ok());
  ClientConfig expected;
  expected.user = "root";
  expected.password = "pw";
  expected.endpoint = "127.0.0.1:9";
  expected.batch_size = 100;
  EXPECT_EQ(*config, expected);
  EXPECT_EQ(config->connect_timeout, 10u);
}

TEST(ConfigFile, ReadsEveryKey) {
  // The byte-order mark is skipped, empty strings are valid required values, integer bounds are
  // taken whole, and an unknown key and a table whose user is an integer are ignored.
  Result<ClientConfig> config = read_config_text(
      "\xEF\xBB\xBF"
      "user = \"\"\npassword = \"\"\nendpoint = \"\"\ngraph_id = 4294967295\n"
      "graph_name = \"g\"\nbatch_size = -9223372036854775808\nconnect_timeout = 0\n"
      "magic_key = \"k\"\nshow_oid = true\nno_auth = false\nextra = 1.5\n[other]\nuser = 1\n");
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(config->user, "");
  EXPECT_EQ(config->graph_id, 4294967295u);
  EXPECT_EQ(config->graph_name, "g");
  EXPECT_EQ(config->batch_size, INT64_MIN);
  EXPECT_EQ(config->connect_timeout, 0u);
  EXPECT_EQ(config->magic_key, "k");
  EXPECT_EQ(config->show_oid, true);
  EXPECT_EQ(config->no_auth, false);
}

TEST(ConfigFile, UnreadableTexts) {
  // Each case must fail with the one ConfigFileError: empty text, a missing required key, keys
  // only inside a table, a duplicate key, wrong types, out-of-range 32-bit values, broken syntax,
  // invalid UTF-8 in a value or a comment, and nesting too deep.
  const std::vector<std::string> cases = {
      "",
      "user = \"root\"\npassword = \"pw\"\nendpoint = \"e\"\n",  // no batch_size
      "[client]\n" + std::string(kMinimal),
      minimal_with("batch_size = 5\n"),
      "user = \"root\"\npassword = \"pw\"\nendpoint = \"e\"\nbatch_size = \"5\"\n",
      "user = \"root\"\npassword = \"pw\"\nendpoint = \"e\"\nbatch_size = 5.0\n",
      "user = 1\npassword = \"pw\"\nendpoint = \"e\"\nbatch_size = 5\n",
      minimal_with("connect_timeout = -1\n"),
      minimal_with("connect_timeout = 4294967296\n"),
      minimal_with("graph_id = 4294967296\n"),
      minimal_with("graph_id = \"1\"\n"),
      minimal_with("show_oid = \"true\"\n"),
      minimal_with("no_auth = 1\n"),
      minimal_with("magic_key = 5\n"),
      minimal_with("graph_name = [\"g\"]\n"),
      minimal_with("User = \"x\"\nnot toml at all\n"),
      minimal_with("graph_name = \"\xff\"\n"),
      minimal_with("# \xc3\n"),
      // Deeper than the nesting limit; at 40,000 parts the parser itself once ran out of stack.
      minimal_with(dotted_key(kTomlNestingLimit + 1)),
      minimal_with(dotted_key(40000)),
  };
  for (const std::string& text : cases) {
    Result<ClientConfig> config = read_config_text(text);
    ASSERT_FALSE(config.ok()) << text;
    EXPECT_EQ(config.error(), ErrorCode::ConfigFileError("Failed to read configuration file"));
  }
}

TEST(ConfigFile, ValueThatOutgrowsTheMemoryLeftMakesTheTextUnreadable) {
  // The text is built before the cap is set; parsing it must then allocate a value past the cap,
  // and that must come back as the ordinary unreadable error.
  const std::string text =
      minimal_with("graph_name = \"" + std::string(kPastAllocationCapBytes, 'g') + "\"\n");
  const AllocationCap cap(kAllocationCapBytes);
  const Result<ClientConfig> config = read_config_text(text);
  ASSERT_FALSE(config.ok());
  EXPECT_EQ(config.error(), ErrorCode::ConfigFileError("Failed to read configuration file"));
}

TEST(ConfigFile, NestingUpToTheLimitIsRead) {
  // Exactly kTomlNestingLimit parts is still read, and the unknown dotted key leaves the result
  // equal to the minimal file's.
  const Result<ClientConfig> config = read_config_text(minimal_with(dotted_key(kTomlNestingLimit)));
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(*config, *read_config_text(kMinimal));
}

TEST(ConfigFile, ExtensionRule) {
  // Upper and mixed case pass, and only the last dot of the last component counts, whatever dots
  // come before it.
  for (std::string_view path : {"a.toml", "GOOD.TOML", "x/y.Toml", "a.b.toml", "./c.d/e.toml"}) {
    EXPECT_TRUE(has_toml_extension(path)) << path;
  }
  for (std::string_view path :
       {"", "good.json", "toml", ".toml", "dir/.toml", "a.toml.bak", "a.", "a.toml/", "a.tom"}) {
    EXPECT_FALSE(has_toml_extension(path)) << path;
  }
}

class ConfigFileOnDisk : public ::testing::Test {
 protected:
  std::string write(std::string_view name, std::string_view content) {
    std::string path = (directory_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  ::velmoran::testing::TempDir temp_;
  // Built after temp_, because members are initialised in the order they are declared.
  const std::filesystem::path directory_ = temp_.path();
};

TEST_F(ConfigFileOnDisk, LoadsByExtension) {
  EXPECT_TRUE(load_config(write("GOOD.TOML", kMinimal)).ok());
  EXPECT_FALSE(load_config(write("good.json", kMinimal)).ok());
  EXPECT_FALSE(load_config(write("good", kMinimal)).ok());
  // A missing file and a directory with a .toml name both pass the extension rule but cannot be
  // read.
  EXPECT_FALSE(load_config((directory_ / "missing.toml").string()).ok());
  std::filesystem::create_directory(directory_ / "folder.toml");
  EXPECT_FALSE(load_config((directory_ / "folder.toml").string()).ok());
}

ClientArgs user_password_endpoint() {
  ClientArgs args;
  args.user = "u";
  args.password = "p";
  args.endpoint = "127.0.0.1:1";
  return args;
}

TEST_F(ConfigFileOnDisk, OptionsOverrideSingleKeys) {
  ClientArgs args;
  args.config_path = write("c.toml", minimal_with("graph_name = \"file\"\nmagic_key = \"k\"\n"));
  args.batch_size = 7;
  args.graph_id = 3;
  args.no_auth = true;
  // graph_name and magic_key come from the file; batch_size, graph_id and no_auth come from the
  // options.
  Result<ClientConfig, ValidationError> config = merged_config(args);
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(config->user, "root");
  EXPECT_EQ(config->batch_size, 7);
  EXPECT_EQ(config->graph_id, 3u);
  EXPECT_EQ(config->graph_name, "file");
  EXPECT_EQ(config->magic_key, "k");
  EXPECT_EQ(config->no_auth, true);
}

TEST_F(ConfigFileOnDisk, NoAuthFlagCannotTurnItOff) {
  ClientArgs args;
  args.config_path = write("c.toml", minimal_with("no_auth = false\n"));
  // Without the flag the file's false stays; with it the value becomes true.
  EXPECT_EQ(merged_config(args)->no_auth, false);
  args.no_auth = true;
  EXPECT_EQ(merged_config(args)->no_auth, true);
}

TEST_F(ConfigFileOnDisk, FallbackWhenOptionsSuffice) {
  ClientArgs args = user_password_endpoint();
  // The wrongly typed batch_size makes the whole file unreadable; because the options suffice, the
  // fallback is used, so batch_size is the default 32.
  args.config_path = write("c.toml", "batch_size = \"5\"\n");
  Result<ClientConfig, ValidationError> config = merged_config(args);
  ASSERT_TRUE(config.ok());
  ClientConfig expected;
  expected.user = "u";
  expected.password = "p";
  expected.endpoint = "127.0.0.1:1";
  EXPECT_EQ(*config, expected);
  EXPECT_EQ(config->batch_size, 32);
}

TEST_F(ConfigFileOnDisk, UnreadableFileWithoutMinimumSetStops) {
  ClientArgs args = user_password_endpoint();
  // User and password are given but no endpoint, so the missing file cannot be replaced by the
  // fallback.
  args.endpoint.reset();
  args.config_path = (directory_ / "missing.toml").string();
  try {
    (void)merged_config(args);
    FAIL() << "no stop";
  } catch (const ImmediateStop& stop) {
    EXPECT_EQ(stop.message(), kMinimumRunnableSetMessage);
  }
}

TEST_F(ConfigFileOnDisk, FileLargerThanTheMemoryLeftIsPassedOverOrStopsTheRun) {
  ClientArgs args = user_password_endpoint();
  // A sparse file longer than the allocation cap, so reading it whole cannot fit under the cap.
  args.config_path = temp_.sparse("huge.toml", kPastAllocationCapBytes).string();
  const AllocationCap cap(kAllocationCapBytes);
  const Result<ClientConfig> loaded = load_config(args.config_path);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), ErrorCode::ConfigFileError("Failed to read configuration file"));
  // With user, password and endpoint given, the same unreadable file falls back to the defaults.
  const Result<ClientConfig, ValidationError> merged = merged_config(args);
  ASSERT_TRUE(merged.ok());
  EXPECT_EQ(merged->batch_size, 32);
  // Without an endpoint the same failure becomes the immediate stop.
  args.endpoint.reset();
  try {
    (void)merged_config(args);
    FAIL() << "no stop";
  } catch (const ImmediateStop& stop) {
    EXPECT_EQ(stop.message(), kMinimumRunnableSetMessage);
  }
}

TEST_F(ConfigFileOnDisk, PairingIsCheckedBeforeTheFile) {
  ClientArgs args;
  args.config_path = write("c.toml", kMinimal);
  // An empty user still counts as given: the pairing check looks at presence, not content, and it
  // fails even though the file is valid.
  args.user = "";
  Result<ClientConfig, ValidationError> config = merged_config(args);
  ASSERT_FALSE(config.ok());
  EXPECT_EQ(config.error().message, "Password is required when providing a user.");
  args.user.reset();
  args.password = "x";
  config = merged_config(args);
  ASSERT_FALSE(config.ok());
  EXPECT_EQ(config.error().message, "User is required when providing a password.");
}

}  // namespace
}  // namespace velmoran
