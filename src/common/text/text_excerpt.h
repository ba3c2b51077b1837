// The part of an input that a failure quotes: an input may be as long as a cell, and a failure
// that quoted it whole would cost as much again, so only its first bytes are quoted, then a
// mark and the length found.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmoran {

// The most bytes of a text that a failure quotes: a few KiB even where each byte is escaped
// into six.
inline constexpr std::size_t kExcerptBytes = 1024;

// The most bytes that a failure lists one by one ("[0, 1, 2]", at most five characters each),
// and the mark that ends a list cut there.
inline constexpr std::size_t kListedBytes = 1024;
inline constexpr std::string_view kListCutMark = ", …";

// How many of the first bytes of `text` an excerpt of at most `limit` bytes shows: all of them
// when they fit, else up to `limit` and back to the start of a UTF-8 character, so that no
// character is cut (at most three bytes back).
std::size_t excerpt_size(std::string_view text, std::size_t limit);

// Writes a text as a failure shows it: quoted, escaped.
using ExcerptWriter = void (*)(std::string& out, std::string_view text);

// Appends `text` by `write` when it holds at most `limit` bytes; else the first excerpt_size of
// them by `write`, then "… (N bytes)" with N the length of the whole text.
void append_excerpt(std::string& out, std::string_view text, ExcerptWriter write,
                    std::size_t limit = kExcerptBytes);

}  // namespace velmoran
