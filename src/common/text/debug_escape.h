// The debug form of a text: quoted, with control, format, separator and combining
// characters escaped so that an error message shows exactly what it holds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmoran {

// Appends `text` escaped, without the surrounding quotes. Nothing more is escaped once `out`
// holds more than `stop` bytes: an escape writes up to six bytes for a byte, so that a writer
// with a bound stops within one character's escape of it (ten bytes at the most).
void append_debug_escaped(std::string& out, std::string_view text,
                          std::size_t stop = std::string::npos);

// Appends `text` escaped between double quotes, stopping as append_debug_escaped does.
void append_debug_quoted(std::string& out, std::string_view text,
                         std::size_t stop = std::string::npos);
std::string debug_quoted(std::string_view text);

// Appends "None" for no text, else "Some(" with the text escaped between double quotes and ")".
void append_debug_optional_quoted(std::string& out, std::optional<std::string_view> text);

}  // namespace velmoran
