/*
 * Checks the home directory lookup in three ways. home_dir_from gets each mix of HOME (set, empty
 * or unset) with a stubbed password-database answer, and each case checks both the outcome and
 * whether the stub was called. password_database_home is compared with getpwuid for the test's own
 * user. history_file_path is checked to join its suffix without trimming the directory.
 */
#include "main/home_dir.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace velmoran {
namespace {

using Lookup = TextResult<std::string>;

Lookup found(const char* path) { return std::string(path); }
Lookup stop(const char* message) { return fail(TextFailure(message)); }

// "home: {path}" or "stop: {message}", for one comparison of either.
std::string outcome(const Lookup& home) {
  // Both kinds are turned into one string, so a single EXPECT_EQ compares a success with a failure
  // and prints either one when they differ.
  return home.ok() ? "home: " + *home : "stop: " + home.error().text();
}

TEST(HomeDir, HomeFirstThenThePasswordDatabase) {
  struct Case {
    const char* home;  // null: unset
    Lookup entry;
    // A set, non-empty HOME must win without the password database being asked at all.
    bool entry_asked;
    Lookup expected;
  };
  const Lookup no_entry = stop("the password database has no entry for user 7");
  const std::vector<Case> cases = {
      {"/home/r\xc3\xa9", found("/home/pw"), false, found("/home/r\xc3\xa9")},
      {"/home/r\xc3\xa9", no_entry, false, found("/home/r\xc3\xa9")},
      {nullptr, found("/home/pw"), true, found("/home/pw")},
      {"", found("/home/pw"), true, found("/home/pw")},
      {nullptr, no_entry, true,
       stop("no home directory: HOME is not set and the password database has no entry for "
            "user 7")},
      {"", no_entry, true,
       stop("no home directory: HOME is empty and the password database has no entry for "
            "user 7")},
      // A HOME that is set is taken, so its path must be text.
      {"/home/\xff\xc3\xa9\n", found("/home/pw"), false,
       stop("the home directory is not valid text: HOME is \"/home/\\xFF\xc3\xa9\\n\"")},
      {nullptr, found("/h\xff"), true,
       stop("the home directory is not valid text: the password database gives \"/h\\xFF\"")},
  };
  for (const Case& c : cases) {
    bool asked = false;
    // The stub records that it was called, so the check below can tell whether the fallback was
    // consulted.
    const Lookup home = home_dir_from(c.home, [&] {
      asked = true;
      return c.entry;
    });
    // std::string cannot be built from null, so an unset HOME is labelled "unset" in failure
    // messages.
    const std::string name = c.home == nullptr ? "unset" : c.home;
    EXPECT_EQ(outcome(home), outcome(c.expected)) << name;
    EXPECT_EQ(asked, c.entry_asked) << name;
  }
}

TEST(HomeDir, PasswordDatabaseHomeIsTheRunningUsersEntry) {
  const passwd* entry = getpwuid(getuid());
  // ASSERT rather than EXPECT, because entry is dereferenced below.
  ASSERT_NE(entry, nullptr) << "the test's own user has no entry";
  const Lookup home = password_database_home();
  ASSERT_TRUE(home.ok()) << home.error().text();
  EXPECT_EQ(*home, entry->pw_dir);
}

TEST(HomeDir, HistoryFilePathKeepsTheHomeDirectoryAsItIs) {
  EXPECT_EQ(history_file_path("/home/root"), "/home/root/.velmoran.history");
  // A trailing slash is kept, which gives a doubled slash, and an empty home gives a path starting
  // at the root.
  EXPECT_EQ(history_file_path("/home/root/"), "/home/root//.velmoran.history");
  EXPECT_EQ(history_file_path(""), "/.velmoran.history");
}

}  // namespace
}  // namespace velmoran
