/*
 * Builds the failure texts of the decoders with fmt, each a fixed sentence around the values
 * given. The two texts that carry input, a found string and an unknown variant name, go through
 * append_excerpt with a quoting function. A name or string longer than the excerpt therefore shows
 * only its first bytes and its length, so the cost of escaping it stays bounded.
 */
#include "common/codec/decode_texts.h"

#include <fmt/format.h>

#include <iterator>

#include "common/text/debug_escape.h"
#include "common/text/text_excerpt.h"

namespace velmoran {

namespace {

// One name is backquoted alone, two give "`a` or `b`", and three or more give "one of `a`, `b`,
// `c`". An empty list gives "one of " with nothing after it.
std::string variant_list_text(std::span<const std::string_view> names) {
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    fmt::format_to(std::back_inserter(text), "`{}`", names[i]);
  }
  return text;
}

// The quoting function for variant names: it adds backquotes without escaping, unlike the debug
// quoting of found strings.
void append_backquoted(std::string& out, std::string_view text) {
  out.push_back('`');
  out.append(text);
  out.push_back('`');
}

}  // namespace

std::string invalid_type_text(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value_text(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length_text(std::uint64_t present, std::string_view length_text) {
  return fmt::format("invalid length {}, expected {}", present, length_text);
}

std::string unknown_variant_text(std::string_view name, std::span<const std::string_view> names) {
  std::string text = "unknown variant ";
  append_excerpt(text, name, append_backquoted);
  fmt::format_to(std::back_inserter(text), ", expected {}", variant_list_text(names));
  return text;
}

std::string missing_field_text(std::string_view name) {
  return fmt::format("missing field `{}`", name);
}

std::string duplicate_field_text(std::string_view name) {
  return fmt::format("duplicate field `{}`", name);
}

std::string integer_found_text(std::uint64_t value) { return fmt::format("integer `{}`", value); }

std::string integer_found_text(std::int64_t value) { return fmt::format("integer `{}`", value); }

std::string boolean_found_text(bool value) { return fmt::format("boolean `{}`", value); }

std::string float_found_text(std::string_view form) {
  return fmt::format("floating point `{}`", form);
}

std::string string_found_text(std::string_view text) {
  std::string found = "string ";
  append_excerpt(found, text, append_debug_quoted);
  return found;
}

// Only a count of exactly one takes the singular: 0 gives "… with 0 elements", 1 gives "… with 1
// element".
std::string record_length_text(std::string_view expected, std::size_t field_count) {
  return fmt::format("{} with {} {}", expected, field_count,
                     field_count == 1 ? "element" : "elements");
}

}  // namespace velmoran
