/*
 * Checks the history file code end to end: how read_history_text takes both file forms, how
 * history_text escapes and reads back, how load_history_file and save_history_file treat a real
 * file, how merged_history joins a file with what a shell added, and how two processes save at
 * once. The HistoryFile fixture gives each test its own temporary directory and history path, and
 * reads and writes that file in binary so stored bytes are compared exactly. The tests with an
 * allocation cap put a sparse file larger than the cap at the path, so read_all takes its ENOMEM
 * branch.
 */
#include "main/history_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/allocation_cap_test_util.h"
#include "support/temp_dir_test_util.h"

namespace velmoran {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::velmoran::testing::AllocationCap;
using ::velmoran::testing::kAllocationCapBytes;
using ::velmoran::testing::kPastAllocationCapBytes;

// A fresh EditorHistory is filled, so the result also shows the history's adding rules: an entry
// equal to the newest one is dropped, and only the newest 100 are kept.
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
  // Some traced cases: "#V3" is not the version line, so the file is plain and "#V3" is an entry;
  // next_line strips a carriage return only before a line feed, so the last "b;\r" keeps it;
  // "b\xff;" is not UTF-8 and ends the reading, so "c;" is never read.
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
    EXPECT_THAT(entries_of(c.text), ElementsAreArray(c.entries))
        << ::testing::PrintToString(c.text);
  }
}

// 150 entries against a capacity of 100: entries 0 to 49 drop out, so the first kept is "50;".
TEST(ReadHistoryText, KeepsTheNewestHundredOfTheFile) {
  std::string text = "#V2\n";
  for (int i = 0; i < 150; ++i) text += std::to_string(i) + ";\n";
  const std::vector<std::string> entries = entries_of(text);
  ASSERT_EQ(entries.size(), 100u);
  EXPECT_EQ(entries.front(), "50;");
}

// Only backslash and line feed are escaped; the carriage return goes out as it is and still reads
// back unchanged.
TEST(HistoryText, EscapesBackslashAndLineFeed) {
  EditorHistory history;
  history.add("match (n)\nreturn n;");
  history.add("a\\nb\r;");
  EXPECT_EQ(history_text(history), "#V2\nmatch (n)\\nreturn n;\na\\\\nb\r;\n");
  EXPECT_THAT(entries_of(history_text(history)), ElementsAreArray(history.entries()));
}

class HistoryFile : public ::testing::Test {
 protected:
  std::string content() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }

  // temp_ must be declared first, since members are set up in declaration order and dir_ and path_
  // both use it.
  velmoran::testing::TempDir temp_;
  const std::filesystem::path dir_ = temp_.path();
  const std::string path_ = temp_.file(".velmoran.history").string();
};

// open fails on a missing file, so nothing is read and the entries already there stay.
TEST_F(HistoryFile, MissingFileIsAFailureThatLeavesTheHistory) {
  EditorHistory history;
  history.add("a;");
  EXPECT_FALSE(load_history_file(path_, history).ok());
  EXPECT_THAT(history.entries(), ElementsAre("a;"));
}

// With no entries, save returns before any open, so no file is created; the file written later
// gets mode 0600 from the open call.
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

// Adding "a;" again is dropped as a repeat of the newest entry, so added_since_sync stays 0 and
// the second save leaves the file another process changed.
TEST_F(HistoryFile, SavesOnlyWhenSomethingWasAdded) {
  EditorHistory history;
  history.add("a;");
  ASSERT_TRUE(save_history_file(path_, history).ok());
  write("changed elsewhere\n");
  history.add("a;");
  ASSERT_TRUE(save_history_file(path_, history).ok());
  EXPECT_EQ(content(), "changed elsewhere\n");
}

// The load marks the history synced, so the first save writes nothing and the plain file stays.
// The plain form is not unescaped, so "old\\n;" holds a real backslash, which the save after
// "new;" writes as "\\\\" in the "#V2" form.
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

// 101 entries: entry 0 drops out. Each ends in a backslash and a line feed, written as "\\\\\\n";
// the first 16 bytes are "#V2\n" (4), "entry 1" (7), two escapes (4) and ";" (1).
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

// Under the cap, read_all clears the text and gives ENOMEM, so no entry is added; mark_synced
// still runs before the failure is returned, which is why added_since_sync is 0. Error 12 is
// ENOMEM.
TEST_F(HistoryFile, FileLargerThanTheMemoryLeftLoadsNoEntry) {
  temp_.sparse(".velmoran.history", kPastAllocationCapBytes);
  EditorHistory history;
  history.add("a;");
  const AllocationCap cap(kAllocationCapBytes);
  const TextResult<void> loaded = load_history_file(path_, history);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().text(),
            "cannot read " + path_ + ": Cannot allocate memory (os error 12)");
  EXPECT_THAT(history.entries(), ElementsAre("a;"));
  EXPECT_EQ(history.added_since_sync(), 0u);
}

// text_to_save takes an unreadable file as empty and writes the history whole, so "loaded;",
// synced before, is written too.
TEST_F(HistoryFile, FileLargerThanTheMemoryLeftIsReplacedByTheWholeHistory) {
  EditorHistory history;
  history.add("loaded;");
  history.mark_synced();
  history.add("added;");
  temp_.sparse(".velmoran.history", kPastAllocationCapBytes);
  {
    const AllocationCap cap(kAllocationCapBytes);
    ASSERT_TRUE(save_history_file(path_, history).ok());
  }
  EXPECT_EQ(content(), "#V2\nloaded;\nadded;\n");
  EXPECT_EQ(history.added_since_sync(), 0u);
}

// open fails on the missing directory, mark_synced is never reached, and the added entry still
// counts for the next save.
TEST_F(HistoryFile, UnwritablePlaceFailsTheSave) {
  EditorHistory history;
  history.add("a;");
  EXPECT_FALSE(save_history_file((dir_ / "missing" / "h").string(), history).ok());
  EXPECT_EQ(history.added_since_sync(), 1u);
}

// Each path is refused at open or by the regular-file check after fstat; O_NONBLOCK keeps the
// FIFO's open from waiting for a writer.
TEST_F(HistoryFile, PathThatIsNoRegularFileIsNeitherReadNorWritten) {
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  for (const std::string& path : {path_, std::string("/dev/zero"), dir_.string()}) {
    EditorHistory history;
    history.add("a;");
    // A FIFO without a writer would block an ordinary open until one came.
    const TextResult<void> loaded = load_history_file(path, history);
    ASSERT_FALSE(loaded.ok()) << path;
    EXPECT_THAT(loaded.error().text(), ::testing::HasSubstr(path)) << path;
    EXPECT_THAT(history.entries(), ElementsAre("a;"));
    EXPECT_FALSE(save_history_file(path, history).ok()) << path;
    EXPECT_EQ(history.added_since_sync(), 1u) << path;
  }
}

// Only the newest added_since_sync entries of the history go after the file's. In the "x;" case
// the added "x;" repeats the file's newest entry and is dropped.
TEST(MergedHistory, KeepsTheFileAndAddsWhatThisShellAddedSince) {
  struct Case {
    std::string file_text;
    std::vector<std::string> loaded;  // entries of this shell before its last sync
    std::vector<std::string> added;   // entries of this shell since then
    std::vector<std::string> merged;
  };
  const std::vector<Case> cases = {
      {"", {}, {"a;"}, {"a;"}},
      {"#V2\na;\n", {"a;"}, {"b;"}, {"a;", "b;"}},
      // Another shell saved "x;" meanwhile.
      {"#V2\na;\nx;\n", {"a;"}, {"b;", "c;"}, {"a;", "x;", "b;", "c;"}},
      // The newest entry of the file is not repeated.
      {"#V2\nx;\n", {}, {"x;"}, {"x;"}},
      // The file was emptied elsewhere: only what was added since goes back.
      {"", {"a;"}, {"b;"}, {"b;"}},
      {"plain;\n", {}, {"b;"}, {"plain;", "b;"}},
  };
  for (const Case& c : cases) {
    EditorHistory history;
    for (const std::string& entry : c.loaded) history.add(entry);
    history.mark_synced();
    for (const std::string& entry : c.added) history.add(entry);
    EXPECT_THAT(merged_history(c.file_text, history).entries(), ElementsAreArray(c.merged))
        << ::testing::PrintToString(c.file_text);
  }
}

// 90 file entries and 20 new ones make 110: the 10 oldest file entries drop out, so the first is
// "file 10"; the 150 entries synced before are not added again.
TEST(MergedHistory, KeepsTheNewestHundred) {
  std::string file_text = "#V2\n";
  for (int i = 0; i < 90; ++i) file_text += "file " + std::to_string(i) + "\n";
  EditorHistory history;
  for (int i = 0; i < 150; ++i) history.add("own " + std::to_string(i));
  history.mark_synced();
  for (int i = 0; i < 20; ++i) history.add("new " + std::to_string(i));
  const EditorHistory merged = merged_history(file_text, history);
  ASSERT_EQ(merged.entries().size(), kHistoryCapacity);
  EXPECT_EQ(merged.entries().front(), "file 10");
  EXPECT_EQ(merged.entries().back(), "new 19");
}

// Each process saves after every entry, as a shell does; the byte-range locks that keep the
// saves apart belong to processes, so threads of one process would not test them.
TEST_F(HistoryFile, TwoShellsSavingAtOnceKeepTheFormAndEachOthersEntries) {
  // Each entry holds a line feed, so every concurrent save also writes escapes.
  constexpr int kEntriesPerShell = 60;
  const auto entry = [](int shell, int i) {
    return "shell " + std::to_string(shell) + " entry " + std::to_string(i) + "\nline two;";
  };
  std::vector<pid_t> shells;
  for (int shell = 0; shell < 2; ++shell) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child ends with _exit, so it runs no destructors, the fixture's temporary directory
    // included, and no exit handlers.
    if (pid == 0) {
      EditorHistory history;
      bool saved = true;
      for (int i = 0; i < kEntriesPerShell && saved; ++i) {
        history.add(entry(shell, i));
        saved = save_history_file(path_, history).ok();
      }
      _exit(saved ? 0 : 1);
    }
    shells.push_back(pid);
  }
  for (const pid_t pid : shells) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string text = content();
  ASSERT_TRUE(text.starts_with("#V2\n")) << text;
  EditorHistory loaded;
  ASSERT_TRUE(load_history_file(path_, loaded).ok());
  // The file text read back and written again must match byte for byte: no save left a torn or
  // mixed file.
  EXPECT_EQ(history_text(loaded), text);
  // 120 different entries were saved: the newest 100 stay, and of each shell what stays is
  // its newest entries, in its order.
  ASSERT_EQ(loaded.entries().size(), kHistoryCapacity);
  for (int shell = 0; shell < 2; ++shell) {
    std::vector<std::string> own;
    for (const std::string& line : loaded.entries()) {
      if (line.starts_with("shell " + std::to_string(shell) + " ")) own.push_back(line);
    }
    ASSERT_FALSE(own.empty()) << shell;
    // A shell's kept entries must be its newest, in order: with n kept, they are its entries 60 -
    // n to 59.
    const int first = kEntriesPerShell - static_cast<int>(own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
      EXPECT_EQ(own[i], entry(shell, first + static_cast<int>(i))) << shell;
    }
  }
}

}  // namespace
}  // namespace velmoran
