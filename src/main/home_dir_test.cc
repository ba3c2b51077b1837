#include "main/home_dir.h"

#include <gtest/gtest.h>

namespace velmoran {
namespace {

TEST(HomeDir, FromVariable) {
  Result<std::string, std::string> home = home_dir_from_variable("/home/r\xc3\xa9");
  ASSERT_TRUE(home.ok());
  EXPECT_EQ(*home, "/home/r\xc3\xa9");

  home = home_dir_from_variable(nullptr);
  ASSERT_FALSE(home.ok());
  EXPECT_EQ(home.error(), "no home directory: HOME is not set");

  home = home_dir_from_variable("/home/\xff\xc3\xa9\n");
  ASSERT_FALSE(home.ok());
  EXPECT_EQ(home.error(), "no home directory: HOME is not valid text: \"/home/\\xFF\xc3\xa9\\n\"");
}

TEST(HomeDir, HistoryFilePathKeepsTheHomeDirectoryAsItIs) {
  EXPECT_EQ(history_file_path("/home/root"), "/home/root/.velmoran.history");
  EXPECT_EQ(history_file_path("/home/root/"), "/home/root//.velmoran.history");
  EXPECT_EQ(history_file_path(""), "/.velmoran.history");
}

}  // namespace
}  // namespace velmoran
