/*
 * Checks json_array_element_count on whole documents and on documents broken at known places,
 * including the nesting limit.
 */
#include "common/codec/json_element_count.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace velmoran {
namespace {

// An array nesting `depth` levels around `inner`; nested(127, "1") holds 126 inner arrays plus the
// 1, so 127 elements.
std::string nested(std::size_t depth, const std::string& inner) {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JsonElementCountTest, CountsTheElementsOfEveryArray) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"[]", 0},
      {"1", 0},
      {"\"[1,2]\"", 0},
      {"{\"a\":1,\"b\":{}}", 0},
      {"[1]", 1},
      {" [ 1 , 2 ,\n3 ] ", 3},
      {"[1,[2,3],{\"a\":[4],\"b\":[]}]", 6},
      {"{\"a\":[1,2],\"a\":[3]}", 3},  // a repeated name is counted as written
      {"[\"[\\\"]\",\"]\",{\"[\":\"{\"}]", 3},
      {"[\"\xff\",1e999,-0]", 3},  // the syntax alone is checked
      {nested(127, "1"), 127},
  };
  for (const auto& [input, count] : cases) {
    EXPECT_EQ(json_array_element_count(input), count) << input;
  }
}

// What was read before the first token refused.
TEST(JsonElementCountTest, StopsAtTheFirstTokenRefused) {
  // The 128th bracket is refused by the budget before it is counted, so only the 126 arrays below
  // the outermost count, as they do for 100,000 open brackets. In "[1,{"a" 2},3]" the object
  // counts once its brace opens, and the scan then stops at the missing colon.
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0},
      {"[", 0},
      {"x", 0},
      {"[x]", 0},
      {"[1,2,x]", 2},
      {"[1,2", 2},
      {"[1 2]", 1},
      {"[1,]", 1},
      {"[,1]", 0},
      {"[[1,2],x", 3},
      {"[1,{\"a\" 2},3]", 2},
      {"[1,{\"a\":[2,3]", 4},
      {"[1,\"abc", 1},
      {"[01]", 0},
      {"[1] [2,3]", 1},  // nothing after the outermost value
      {nested(128, "1"), 126},
      {std::string(100'000, '['), 126},
  };
  for (const auto& [input, count] : cases) {
    EXPECT_EQ(json_array_element_count(input), count) << input.substr(0, 40);
  }
}

}  // namespace
}  // namespace velmoran
