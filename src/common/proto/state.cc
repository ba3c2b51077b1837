#include "common/proto/state.h"

#include <fmt/core.h>

#include <cstdio>

namespace velmoran {

State state_from_i32(std::int32_t number) {
  if (static_cast<std::uint32_t>(number) <= 3) return static_cast<State>(number);
  // The server speaks a newer protocol than ours; say so but end the statement cleanly. The
  // text names the state as the protocol does (KError), whatever our enumerator is called.
  fmt::print(stderr, "Unknown query response state number: {}, and return State::KError\n", number);
  return State::Error;
}

}  // namespace velmoran
