// Cases of a writer given a stop: where the whole text fits within the stop it writes the same
// text; else it writes a beginning of it that passes the stop by a few bytes at the most; and
// to a text already past the stop it writes nothing; in each case, written on from where it
// stopped reading, the text is whole. And cases of the writers of cell texts, whose stop is
// the cap of row_text_bound.h, and whose looks at it move a long text into its room.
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

// `write(out, input, stop)` appends to `out` what it writes of `input` and gives how many bytes
// of it it read, and is called with std::string::npos for the whole text.
template <typename Write>
void expect_stops_within(std::span<const StopCase> cases, Write write) {
  const std::string head = "head:";
  for (const StopCase& c : cases) {
    std::string whole = head;
    write(whole, c.input, std::string::npos);
    std::string out = head;
    const std::size_t read = write(out, c.input, c.stop);
    std::string resumed = out;
    write(resumed, std::string_view(c.input).substr(read), std::string::npos);
    EXPECT_EQ(resumed, whole) << c.name;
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

template <typename Value>
struct GrowCase {
  const char* name;
  Value value;
};

// Each case's `value`, written by `write(out, value)` into a long text (past kLongCellText)
// whose buffer has the room a writer writes between two looks left, and some for the marks
// before the first look, writes far more than that: the writer's looks move the text into the
// room of its next step (grow_long_text_at_a_look, long_text_room), rather than let it outgrow
// its buffer by doubling, which near the cap would cost twice the row.
template <typename Value, typename Write>
void expect_long_text_moved_into_its_room(std::span<const GrowCase<Value>> cases, Write write) {
  constexpr std::size_t kLong = kLongCellText + kTextBetweenLooks;
  constexpr std::size_t kMarks = std::size_t{64} << 10;
  for (const GrowCase<Value>& c : cases) {
    std::string out;
    out.reserve(kLong + kTextBetweenLooks + kMarks);
    out.resize(kLong, 'x');
    write(out, c.value);
    EXPECT_GT(out.size(), kLong + 2 * kTextBetweenLooks) << c.name;
    EXPECT_EQ(out.capacity(), long_text_room(out.capacity())) << c.name;
    EXPECT_LE(out.capacity(), 3 * (out.size() + kTextBetweenLooks) / 2) << c.name;
  }
}

}  // namespace velmoran::testing
