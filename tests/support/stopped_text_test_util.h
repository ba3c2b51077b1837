// Cases of a writer given a stop: where the whole text fits within the stop it writes the same
// text; else it writes a beginning of it that passes the stop by a few bytes at the most; and
// to a text already past the stop it writes nothing. And cases of the writers of cell texts,
// whose stop is the cap of row_text_bound.h.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/text/row_text_bound.h"

namespace velmoran::testing {

// `count` copies of `text`.
inline std::string repeated(std::string_view text, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

struct StopCase {
  const char* name;
  std::string input;
  std::size_t stop;       // of the whole text, the head written before included
  std::size_t most_past;  // written past the stop at the most
};

// `write(out, input, stop)` appends to `out` what it writes of `input`, and is called with
// std::string::npos for the whole text.
template <typename Write>
void expect_stops_within(std::span<const StopCase> cases, Write write) {
  const std::string head = "head:";
  for (const StopCase& c : cases) {
    std::string whole = head;
    write(whole, c.input, std::string::npos);
    std::string out = head;
    write(out, c.input, c.stop);
    if (c.stop < head.size() || whole.size() <= c.stop) {
      EXPECT_EQ(out, c.stop < head.size() ? head : whole) << c.name;
      continue;
    }
    EXPECT_GT(out.size(), c.stop) << c.name;
    EXPECT_LE(out.size(), c.stop + c.most_past) << c.name;
    EXPECT_TRUE(whole.starts_with(out)) << c.name;
  }
}

template <typename Value>
struct CapCase {
  const char* name;
  Value value;
  std::size_t room;       // left below the cap before the value is written
  std::size_t most_past;  // written past the cap at the most
};

// Each case's `value`, written by `write(out, value)` into a text `room` bytes short of
// kCellTextCap, passes the cap and stops within `most_past` bytes past it.
template <typename Value, typename Write>
void expect_stops_past_the_cell_text_cap(std::span<const CapCase<Value>> cases, Write write) {
  std::string out;
  out.reserve(kCellTextCap + kCellTextStopSlack);
  for (const CapCase<Value>& c : cases) {
    out.resize(kCellTextCap - c.room, 'x');
    write(out, c.value);
    EXPECT_GT(out.size(), kCellTextCap) << c.name;
    EXPECT_LE(out.size(), kCellTextCap + c.most_past) << c.name;
  }
}

}  // namespace velmoran::testing
