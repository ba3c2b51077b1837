/*
 * Finds cursor stops as byte offsets in UTF-8 text. A character boundary skips any following
 * zero-width, non-control characters, since these join the character before them. Word moves use
 * alphanumeric code points, and spaced words use Unicode white space. ASCII shortcuts avoid
 * decoding in the common case.
 */
#include "main/line_editor/line_editor_boundaries.h"

#include "common/text/display_width.h"
#include "common/text/trim.h"
#include "common/text/unicode_properties.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

// An ASCII character joins nothing before it, so that most steps over a line need no
// decoding: a key that crosses a long line stays cheap.
bool is_ascii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

std::size_t previous_character(std::string_view text, std::size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && is_utf8_continuation_byte(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

std::size_t next_character(std::string_view text, std::size_t at) {
  // At or past the end the result is the text's size, so stepping forward never overruns.
  if (at >= text.size()) return text.size();
  return at + decode_utf8(text.substr(at)).length;
}

bool joins_previous(std::string_view text, std::size_t at) {
  const char32_t code_point = decode_utf8(text.substr(at)).code_point;
  // Control characters are kept as stops of their own, even when their display width is zero.
  const bool control = code_point < 0x20 || (code_point >= 0x7f && code_point < 0xa0);
  return !control && display_width(text.substr(at, next_character(text, at) - at)) == 0;
}

char32_t code_point_before(std::string_view text, std::size_t at) {
  // One ASCII byte before `at` is the whole character, so no boundary search is needed.
  if (at > 0 && is_ascii(text[at - 1])) return static_cast<unsigned char>(text[at - 1]);
  const std::size_t start = previous_boundary(text, at);
  return decode_utf8(text.substr(start, at - start)).code_point;
}

bool word_character_before(std::string_view text, std::size_t at) {
  return is_alphanumeric(code_point_before(text, at));
}

bool white_space_before(std::string_view text, std::size_t at) {
  return is_unicode_white_space(code_point_before(text, at));
}

}  // namespace

std::size_t previous_boundary(std::string_view text, std::size_t at) {
  if (at > 0 && is_ascii(text[at - 1])) return at - 1;
  do {
    at = previous_character(text, at);
  } while (at > 0 && joins_previous(text, at));
  return at;
}

std::size_t next_boundary(std::string_view text, std::size_t at) {
  // The byte after must also be ASCII or absent, because a following combining character would
  // join this one. Example: "e" followed by a combining mark is stepped over as one unit.
  if (at < text.size() && is_ascii(text[at]) && (at + 1 == text.size() || is_ascii(text[at + 1]))) {
    return at + 1;
  }
  do {
    at = next_character(text, at);
  } while (at < text.size() && joins_previous(text, at));
  return at;
}

bool is_word_character_at(std::string_view text, std::size_t at) {
  return at < text.size() && is_alphanumeric(decode_utf8(text.substr(at)).code_point);
}

// Skips non-word characters, then the word itself. Example: "foo  bar" from offset 8 gives 5, and
// from 5 gives 0.
std::size_t word_start_before(std::string_view text, std::size_t at) {
  while (at > 0 && !word_character_before(text, at)) at = previous_boundary(text, at);
  while (at > 0 && word_character_before(text, at)) at = previous_boundary(text, at);
  return at;
}

std::size_t word_end_after(std::string_view text, std::size_t at) {
  while (at < text.size() && !is_word_character_at(text, at)) at = next_boundary(text, at);
  while (at < text.size() && is_word_character_at(text, at)) at = next_boundary(text, at);
  return at;
}

// Same as word_start_before, but words are runs of anything that is not white space, so
// punctuation stays inside them.
std::size_t spaced_word_start_before(std::string_view text, std::size_t at) {
  while (at > 0 && white_space_before(text, at)) at = previous_boundary(text, at);
  while (at > 0 && !white_space_before(text, at)) at = previous_boundary(text, at);
  return at;
}

}  // namespace velmoran
