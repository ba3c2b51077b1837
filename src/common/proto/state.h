// The state of one query answer: whether the statement goes on with another batch.
#pragma once

#include <cstdint>

namespace velmoran {

enum class State : std::uint8_t {
  Error = 0,    // ends the statement
  More = 1,     // asks for the next batch
  MoreAlt = 2,  // asks for the next batch, exactly as More
  Last = 3,     // ends the statement
};

// Maps the `state` number of an answer; any number outside 0..3 is reported on the standard
// error stream and becomes Error.
State state_from_i32(std::int32_t number);

// True for the states after which the next batch is asked for.
constexpr bool state_asks_for_more(State state) {
  return state == State::More || state == State::MoreAlt;
}

}  // namespace velmoran
