// The Unicode character properties the text forms rest on, answered by ICU.
#pragma once

namespace velmoran {

// Control, format, unassigned, line and paragraph separator, or a space separator other than
// U+0020: a character that would not show as itself.
bool is_unprintable(char32_t code_point);

// Grapheme_Extend: a character that joins the one before it on screen.
bool is_grapheme_extend(char32_t code_point);

// East Asian Width Wide or Fullwidth.
bool is_east_asian_wide(char32_t code_point);

// General category Mn, Me, Cf or Cc: takes no column of its own.
bool is_zero_width(char32_t code_point);

// Alphabetic or a decimal digit: a character of a word for the line editor's word keys.
bool is_alphanumeric(char32_t code_point);

// The simple (one code point to one) upper-, lower- and title-case mappings.
char32_t upper_case(char32_t code_point);
char32_t lower_case(char32_t code_point);
char32_t title_case(char32_t code_point);

}  // namespace velmoran
