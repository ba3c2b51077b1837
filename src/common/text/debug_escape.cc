#include "common/text/debug_escape.h"

#include <fmt/format.h>

#include <cstdint>
#include <iterator>

#include "common/text/unicode_properties.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

// The two-character escape of a character, or 0 when it has none.
char short_escape(char32_t code_point) {
  switch (code_point) {
    case U'"':
      return '"';
    case U'\\':
      return '\\';
    case U'\n':
      return 'n';
    case U'\r':
      return 'r';
    case U'\t':
      return 't';
    case U'\0':
      return '0';
    default:
      return 0;
  }
}

bool needs_code_point_escape(char32_t code_point) {
  return is_unprintable(code_point) || is_grapheme_extend(code_point);
}

}  // namespace

std::size_t append_debug_escaped(std::string& out, std::string_view text, std::size_t stop) {
  const std::size_t size = text.size();
  // The bound is checked before each character, so nothing more is written once out holds more
  // than stop bytes, and the last escape may pass stop by up to its own length; the default npos
  // never stops.
  while (!text.empty() && out.size() <= stop) {
    const DecodedChar decoded = decode_utf8(text);
    const char32_t code_point = decoded.code_point;
    if (const char escape = short_escape(code_point)) {
      out.push_back('\\');
      out.push_back(escape);
    } else if (needs_code_point_escape(code_point)) {
      fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}",
                     static_cast<std::uint32_t>(code_point));
    } else {
      // Bytes that are no character show as U+FFFD, as everywhere text from outside shows.
      append_utf8(out, code_point);
    }
    text.remove_prefix(decoded.length);
  }
  // Counts bytes read, not written, so a caller can go on later from text.substr of this count.
  return size - text.size();
}

void append_debug_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  append_debug_escaped(out, text);
  out.push_back('"');
}

std::string debug_quoted(std::string_view text) {
  std::string out;
  append_debug_quoted(out, text);
  return out;
}

void append_debug_optional_quoted(std::string& out, std::optional<std::string_view> text) {
  if (!text) {
    out.append("None");
    return;
  }
  out.append("Some(");
  append_debug_quoted(out, *text);
  out.push_back(')');
}

}  // namespace velmoran
