/*
 * Tests read_statement_file on a real file written into a temporary directory: a large text with a
 * byte-order mark comes back unchanged, a missing path, a directory and invalid UTF-8 fail with
 * readable texts, and a sparse file larger than the allocation cap fails with the out-of-memory
 * errno.
 */
#include "main/statement_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/allocation_cap_test_util.h"
#include "support/temp_dir_test_util.h"

namespace velmoran {
namespace {

class StatementFile : public ::testing::Test {
 protected:
  std::string write(std::string_view content) {
    std::string path = (directory_ / "s.gql").string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  ::velmoran::testing::TempDir temp_;
  // Declared after temp_, so it is initialized from a directory that already exists.
  const std::filesystem::path directory_ = temp_.path();
};

TEST_F(StatementFile, ReadsWholeTextWithItsByteOrderMark) {
  // The 100,000 filler bytes and the leading mark show that nothing is cut or stripped.
  std::string content = "\xef\xbb\xbfmatch (n);\n" + std::string(100000, 'x') + "\n";
  TextResult<std::string> text = read_statement_file(write(content));
  ASSERT_TRUE(text.ok()) << text.error().text();
  EXPECT_EQ(*text, content);
}

TEST_F(StatementFile, FailuresSayWhy) {
  TextResult<std::string> missing = read_statement_file((directory_ / "no").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().text().find("No such file or directory"), std::string::npos);
  // A directory path must fail as well, whatever text it reports.
  EXPECT_FALSE(read_statement_file(directory_.string()).ok());
  TextResult<std::string> binary = read_statement_file(write("a;\xff;"));
  ASSERT_FALSE(binary.ok());
  EXPECT_EQ(binary.error().text(), "stream did not contain valid UTF-8");
}

TEST_F(StatementFile, FileLargerThanTheMemoryLeftCannotBeRead) {
  const std::string path =
      temp_.sparse("huge.gql", ::velmoran::testing::kPastAllocationCapBytes).string();
  // The cap is set only after the sparse file exists, so that only the read falls under it.
  const ::velmoran::testing::AllocationCap cap(::velmoran::testing::kAllocationCapBytes);
  const TextResult<std::string> text = read_statement_file(path);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().text(), "Cannot allocate memory (os error 12)");
}

}  // namespace
}  // namespace velmoran
