// How deep a TOML text nests, measured before it reaches the TOML library: the library
// recurses once for each part of a dotted key or table header, with no bound of its own, so
// that one key of some 30,000 parts exhausts the stack of the main thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmoran {

// A configuration is flat; 128 levels leave room for any file a person writes, cost the
// library a few tens of kilobytes of stack, and stay below its own bound of 256 nested
// arrays and inline tables.
inline constexpr std::size_t kTomlNestingLimit = 128;

// Whether no key, table or value of `text` lies deeper than `limit` levels below the
// document. Each part of a dotted key, each inline table and each array is a level; a part of
// a table header counts two, since it may lead through an array of tables. Strings and
// comments are passed over, and the dots of numbers and dates are no parts. The scan is
// linear and needs no stack; a text that is no TOML may pass, for the parser to refuse.
bool toml_nests_within(std::string_view text, std::size_t limit);

}  // namespace velmoran
