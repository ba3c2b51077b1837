// Where the line editor's keys stop in UTF-8 text: the boundaries of what shows as one
// character, and of words. All positions are byte offsets on character boundaries.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmoran {

// The character before or after `at`. A printable character of no width, such as an accent
// typed as a code point of its own, belongs to the character before it: the cursor never
// stands between them, or it would seem not to move and a character typed there would take
// the accent.
std::size_t previous_boundary(std::string_view text, std::size_t at);
std::size_t next_boundary(std::string_view text, std::size_t at);

// Words are runs of letters and digits, so punctuation stops them (Alt-B, Alt-F, Alt-D,
// Alt-Backspace and the case keys): the start of the word before `at`, the end of the word
// after it.
std::size_t word_start_before(std::string_view text, std::size_t at);
std::size_t word_end_after(std::string_view text, std::size_t at);
// Whether the character at `at` is part of a word.
bool is_word_character_at(std::string_view text, std::size_t at);

// Ctrl-W's word: a run of anything but white space.
std::size_t spaced_word_start_before(std::string_view text, std::size_t at);

}  // namespace velmoran
