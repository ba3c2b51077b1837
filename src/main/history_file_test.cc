#include "main/history_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmoran {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

std::vector<std::string> entries_of(std::string_view text) {
  EditorHistory history;
  read_history_text(text, history);
  return {history.entries().begin(), history.entries().end()};
}

TEST(ReadHistoryText, Forms) {
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"#V2\n", {}},
      {"#V2\na;\nb;\n", {"a;", "b;"}},
      {"#V2\nmatch (n)\\nreturn n;\n", {"match (n)\nreturn n;"}},
      {"#V2\na\\\\nb;", {"a\\nb;"}},
      // Sequences we never write leave the line as it is.
      {"#V2\na\\tb;\nc\\nd\\\n", {"a\\tb;", "c\\nd\\"}},
      // The plain form: no unescaping, the first line is an entry too.
      {"a\\nb;\nc;\n", {"a\\nb;", "c;"}},
      {"#V3\nx;\n", {"#V3", "x;"}},
      {"#V2\r\na;\r\nb;\r", {"a;", "b;\r"}},
      {"#V2\n\n\na;\n\nb;\n", {"a;", "b;"}},
      {"\na;\n", {"a;"}},
      {"#V2\na;\na;\nb;\na;\n", {"a;", "b;", "a;"}},
      {"#V2\na;\nb\xff;\nc;\n", {"a;"}},
      {"#V2\n\xe9\n", {}},
      {"#V2\n\xc3\xa9;\n", {"\xc3\xa9;"}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(entries_of(c.text), ElementsAreArray(c.entries)) << testing::PrintToString(c.text);
  }
}

TEST(ReadHistoryText, KeepsTheNewestHundredOfTheFile) {
  std::string text = "#V2\n";
  for (int i = 0; i < 150; ++i) text += std::to_string(i) + ";\n";
  const std::vector<std::string> entries = entries_of(text);
  ASSERT_EQ(entries.size(), 100u);
  EXPECT_EQ(entries.front(), "50;");
}

TEST(HistoryText, EscapesBackslashAndLineFeed) {
  EditorHistory history;
  history.add("match (n)\nreturn n;");
  history.add("a\\nb\r;");
  EXPECT_EQ(history_text(history), "#V2\nmatch (n)\\nreturn n;\na\\\\nb\r;\n");
  EXPECT_THAT(entries_of(history_text(history)), ElementsAreArray(history.entries()));
}

class HistoryFile : public testing::Test {
 protected:
  HistoryFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "history-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = (dir_ / ".velmoran.history").string();
  }
  ~HistoryFile() override { std::filesystem::remove_all(dir_); }

  std::string content() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(HistoryFile, MissingFileIsAFailureThatLeavesTheHistory) {
  EditorHistory history;
  history.add("a;");
  EXPECT_FALSE(load_history_file(path_, history).ok());
  EXPECT_THAT(history.entries(), ElementsAre("a;"));
}

TEST_F(HistoryFile, FirstSaveCreatesThePrivateFile) {
  EditorHistory history;
  ASSERT_TRUE(save_history_file(path_, history).ok());
  EXPECT_FALSE(std::filesystem::exists(path_));
  history.add("match (n)\nreturn n;");
  ASSERT_TRUE(save_history_file(path_, history).ok());
  EXPECT_EQ(content(), "#V2\nmatch (n)\\nreturn n;\n");
  struct stat info;
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(history.added_since_sync(), 0u);
}

TEST_F(HistoryFile, SavesOnlyWhenSomethingWasAdded) {
  EditorHistory history;
  history.add("a;");
  ASSERT_TRUE(save_history_file(path_, history).ok());
  write("changed elsewhere\n");
  history.add("a;");
  ASSERT_TRUE(save_history_file(path_, history).ok());
  EXPECT_EQ(content(), "changed elsewhere\n");
}

TEST_F(HistoryFile, PlainFormIsRewrittenWholeInTheNewForm) {
  write("old\\n;\nsecond entry that is longer than the rest;\n");
  EditorHistory history;
  ASSERT_TRUE(load_history_file(path_, history).ok());
  EXPECT_EQ(history.added_since_sync(), 0u);
  ASSERT_TRUE(save_history_file(path_, history).ok());
  EXPECT_EQ(content(), "old\\n;\nsecond entry that is longer than the rest;\n");
  history.add("new;");
  ASSERT_TRUE(save_history_file(path_, history).ok());
  EXPECT_EQ(content(), "#V2\nold\\\\n;\nsecond entry that is longer than the rest;\nnew;\n");
}

TEST_F(HistoryFile, KeepsTheNewestHundredAndReadsBackWhatItWrote) {
  EditorHistory history;
  for (int i = 0; i <= 100; ++i) history.add("entry " + std::to_string(i) + "\\\n;");
  ASSERT_TRUE(save_history_file(path_, history).ok());
  EditorHistory loaded;
  ASSERT_TRUE(load_history_file(path_, loaded).ok());
  EXPECT_THAT(loaded.entries(), ElementsAreArray(history.entries()));
  EXPECT_EQ(loaded.entries().front(), "entry 1\\\n;");
  EXPECT_EQ(content().substr(0, 16), "#V2\nentry 1\\\\\\n;");
}

TEST_F(HistoryFile, UnwritablePlaceFailsTheSave) {
  EditorHistory history;
  history.add("a;");
  EXPECT_FALSE(save_history_file((dir_ / "missing" / "h").string(), history).ok());
  EXPECT_EQ(history.added_since_sync(), 1u);
}

}  // namespace
}  // namespace velmoran
