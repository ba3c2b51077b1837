// The debug form of a text: quoted, with control, format, separator and combining
// characters escaped so that an error message shows exactly what it holds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmoran {

// Appends `text` escaped, without the surrounding quotes, and gives how many of its bytes it
// read. Nothing more is escaped once `out` holds more than `stop` bytes: an escape writes up
// to six bytes for a byte, so that a writer with a bound stops within one character's escape
// of it (ten bytes at the most) and may go on later from the bytes it did not read.
std::size_t append_debug_escaped(std::string& out, std::string_view text,
                                 std::size_t stop = std::string::npos);

// Appends `text` escaped between double quotes.
void append_debug_quoted(std::string& out, std::string_view text);
std::string debug_quoted(std::string_view text);

// Appends "None" for no text, else "Some(" with the text escaped between double quotes and ")".
void append_debug_optional_quoted(std::string& out, std::optional<std::string_view> text);

}  // namespace velmoran
