/*
 * Table tests of split_statements: splitting at ";", trimming of Unicode White_Space, and dropping
 * empty pieces.
 */
#include "main/statement_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmoran {
namespace {

struct SplitCase {
  std::string source;
  std::vector<std::string_view> statements;
};

TEST(SplitStatements, CutsTrimsAndSkips) {
  // "return 'a;b'" shows that quotes do not protect a ";". A byte-order mark stays with the first
  // statement and a zero width space stays in place, because neither is White_Space.
  const std::vector<SplitCase> cases = {
      {"", {}},
      {" ; ;", {}},
      {";;;", {}},
      {"a", {"a"}},
      {"a;;  b ;", {"a", "b"}},
      {"x;y;z", {"x", "y", "z"}},
      {"match (n)\nreturn n;\n", {"match (n)\nreturn n"}},
      {"return 'a;b'", {"return 'a", "b'"}},
      {"\t\r\n\v\f a \xc2\x85", {"a"}},
      {"\xc2\xa0\xe3\x80\x80x\xe2\x80\xa8;\xe2\x80\x8a", {"x"}},
      {"\xef\xbb\xbf"
       "a; b",
       {"\xef\xbb\xbf"
        "a",
        "b"}},
      {"\xe2\x80\x8b", {"\xe2\x80\x8b"}},  // zero width space is not White_Space
  };
  for (const SplitCase& split : cases) {
    EXPECT_EQ(split_statements(split.source), split.statements)
        << testing::PrintToString(split.source);
  }
}

}  // namespace
}  // namespace velmoran
