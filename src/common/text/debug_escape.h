// The debug form of a text: quoted, with control, format, separator and combining
// characters escaped so that an error message shows exactly what it holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmoran {

// Appends `text` escaped, without the surrounding quotes.
void append_debug_escaped(std::string& out, std::string_view text);

// Appends `text` escaped between double quotes.
void append_debug_quoted(std::string& out, std::string_view text);
std::string debug_quoted(std::string_view text);

// Appends "None" for no text, else "Some(" with the text escaped between double quotes and ")".
void append_debug_optional_quoted(std::string& out, std::optional<std::string_view> text);

}  // namespace velmoran
