#include "common/client_lib/toml_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

// Each text nests exactly `depth` levels as the scan counts them: within that limit, not
// within one less.
TEST(TomlNesting, CountsKeysTablesAndBrackets) {
  struct Case {
    std::string text;
    std::size_t depth;
  };
  const Case cases[] = {
      {"", 0},
      {"# a.b.c = 1\n\n", 0},
      {"a = 1", 1},
      {"a.b.c = 1\nd = 2\n", 3},
      {"a . b = 1", 2},
      {"\"a.b\".c = 1\n'd.e' = 2", 2},
      {"a = \"x.y.z\"\nb = 1.5e3\nc = 1979-05-27T07:32:00.999Z\n", 1},
      {"[a.b]\nc = 1\n", 5},  // a header part counts two: it may be an array of tables
      {"[[a]]\nb.c = 1\n[ \"x.y\" . z ]\n", 4},
      {"a = [[[1]]]", 4},
      {"a = {b = {c.d = 1}}", 4},
      {"a = [{b = 1}, {c = [2]}]", 4},
      {"a = [\n  1, # x.y.z\n  [2],\n]\nb = 1\n", 3},
      {"a = {}\nb = []\n", 2},
      // Strings hide what looks like structure, also over several lines and with quotes
      // just inside their closing ones.
      {"a = \"\"\"\n[b.c.d]\n\"\"\"\nb = 1\n", 1},
      {"a = \"\"\"q\"\"\"\"\nb.c.d = 1\n", 3},
      {"a = '''it's'''\nb.c = 1\n", 2},
      {"a = \"\\\"[\" \nb.c = 1\n", 2},
      {"a = 'C:\\'\nb.c = 1\n", 2},
      {"a = \"\"\nb.c = 1\n", 2},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(toml_nests_within(c.text, c.depth)) << c.text;
    if (c.depth > 0) {
      EXPECT_FALSE(toml_nests_within(c.text, c.depth - 1)) << c.text;
    }
  }
}

// The key that once exhausted the stack inside the parser: 40,000 parts, 80 KB.
TEST(TomlNesting, StopsAtTheLimit) {
  std::string key = "a";
  for (int i = 1; i < 40000; ++i) key += ".a";
  EXPECT_FALSE(toml_nests_within(key + " = 1\n", kTomlNestingLimit));
  EXPECT_FALSE(toml_nests_within("[" + key + "]\n", kTomlNestingLimit));
  EXPECT_FALSE(toml_nests_within("a = " + std::string(40000, '['), kTomlNestingLimit));
}

}  // namespace
}  // namespace velmoran
