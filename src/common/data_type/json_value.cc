#include "common/data_type/json_value.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "common/text/float_text.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

// A recursive-descent reader whose depth is bounded by kJsonNestingLimit.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  Result<JsonValue, std::string> parse_document() {
    skip_whitespace();
    JsonValue value;
    if (!parse_node(value.document, 0)) return fail(std::move(failure_));
    skip_whitespace();
    if (position_ < text_.size()) return fail(failure_at("trailing characters"));
    return value;
  }

 private:
  bool parse_node(JsonNode& node, std::size_t depth) {
    if (position_ >= text_.size()) return stop("EOF while parsing a value");
    switch (text_[position_]) {
      case 'n':
        return parse_literal("null", node, nullptr);
      case 't':
        return parse_literal("true", node, true);
      case 'f':
        return parse_literal("false", node, false);
      case '"': {
        std::string text;
        if (!parse_string(text)) return false;
        node.node = std::move(text);
        return true;
      }
      case '[':
        return parse_array(node, depth + 1);
      case '{':
        return parse_object(node, depth + 1);
      default:
        return parse_number(node);
    }
  }

  template <typename T>
  bool parse_literal(std::string_view literal, JsonNode& node, T value) {
    for (char expected : literal) {
      if (position_ >= text_.size()) return stop("EOF while parsing a value");
      if (text_[position_] != expected) return stop("expected value");
      ++position_;
    }
    node.node = value;
    return true;
  }

  bool parse_array(JsonNode& node, std::size_t depth) {
    if (depth > kJsonNestingLimit) return stop("recursion limit exceeded");
    ++position_;
    JsonArray elements;
    skip_whitespace();
    if (consume(']')) {
      node.node = std::move(elements);
      return true;
    }
    while (true) {
      skip_whitespace();
      if (!parse_node(elements.emplace_back(), depth)) return false;
      skip_whitespace();
      if (consume(']')) break;
      if (position_ >= text_.size()) return stop("EOF while parsing a list");
      if (!consume(',')) return stop("expected `,` or `]`");
    }
    node.node = std::move(elements);
    return true;
  }

  bool parse_object(JsonNode& node, std::size_t depth) {
    if (depth > kJsonNestingLimit) return stop("recursion limit exceeded");
    ++position_;
    JsonObject members;
    // A repeated name keeps its first place and takes the later value.
    std::unordered_map<std::string, std::size_t> places;
    skip_whitespace();
    if (consume('}')) {
      node.node = std::move(members);
      return true;
    }
    while (true) {
      skip_whitespace();
      if (position_ >= text_.size()) return stop("EOF while parsing an object");
      if (text_[position_] != '"') return stop("key must be a string");
      std::string name;
      if (!parse_string(name)) return false;
      skip_whitespace();
      if (position_ >= text_.size()) return stop("EOF while parsing an object");
      if (!consume(':')) return stop("expected `:`");
      skip_whitespace();
      JsonNode member;
      if (!parse_node(member, depth)) return false;
      const auto [place, inserted] = places.try_emplace(name, members.size());
      if (inserted) {
        members.push_back(JsonMember{std::move(name), std::move(member)});
      } else {
        members[place->second].value = std::move(member);
      }
      skip_whitespace();
      if (consume('}')) break;
      if (position_ >= text_.size()) return stop("EOF while parsing an object");
      if (!consume(',')) return stop("expected `,` or `}`");
    }
    node.node = std::move(members);
    return true;
  }

  bool parse_string(std::string& out) {
    ++position_;  // the opening quote
    while (true) {
      if (position_ >= text_.size()) return stop("EOF while parsing a string");
      const char c = text_[position_];
      if (c == '"') {
        ++position_;
        break;
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        return stop("control character (\\u0000-\\u001F) found while parsing a string");
      }
      ++position_;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (!parse_escape(out)) return false;
    }
    if (!is_valid_utf8(out)) return stop("invalid unicode code point");
    return true;
  }

  bool parse_escape(std::string& out) {
    if (position_ >= text_.size()) return stop("EOF while parsing a string");
    const char c = text_[position_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out.push_back(c);
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        return parse_unicode_escape(out);
      default:
        return stop("invalid escape");
    }
  }

  bool parse_unicode_escape(std::string& out) {
    char32_t first = 0;
    if (!parse_hex4(first)) return false;
    if (first >= 0xDC00 && first <= 0xDFFF) return stop("lone leading surrogate in hex escape");
    if (first < 0xD800 || first > 0xDBFF) {
      append_utf8(out, first);
      return true;
    }
    if (position_ + 1 >= text_.size() || text_[position_] != '\\' || text_[position_ + 1] != 'u') {
      return stop("unexpected end of hex escape");
    }
    position_ += 2;
    char32_t second = 0;
    if (!parse_hex4(second)) return false;
    if (second < 0xDC00 || second > 0xDFFF) return stop("lone leading surrogate in hex escape");
    append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
    return true;
  }

  bool parse_hex4(char32_t& code) {
    for (int i = 0; i < 4; ++i) {
      if (position_ >= text_.size()) return stop("EOF while parsing a string");
      const char c = text_[position_++];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return stop("invalid escape");
      code = code * 16 + static_cast<char32_t>(digit);
    }
    return true;
  }

  bool parse_number(JsonNode& node) {
    const std::size_t start = position_;
    consume('-');
    if (position_ >= text_.size()) return stop("EOF while parsing a value");
    if (consume('0')) {
      // no further integer digits after a leading zero
    } else if (is_digit_here()) {
      skip_digits();
    } else {
      return stop("expected value");
    }
    bool is_integer = true;
    if (consume('.')) {
      is_integer = false;
      if (!is_digit_here()) return stop_or_eof("invalid number");
      skip_digits();
    }
    if (consume('e') || consume('E')) {
      is_integer = false;
      if (!consume('+')) consume('-');
      if (!is_digit_here()) return stop_or_eof("invalid number");
      skip_digits();
    }
    const std::string_view literal = text_.substr(start, position_ - start);
    if (is_integer && read_integer(literal, node)) return true;
    const std::optional<double> value = read_double(literal);
    if (!value) return stop("number out of range");
    node.node = JsonNumber(*value);
    return true;
  }

  // A literal too small for a double reads as a zero of its sign, as JSON readers take it;
  // only one too large for a double fails.
  static std::optional<double> read_double(std::string_view literal) {
    double value = 0;
    const char* last = literal.data() + literal.size();
    const auto [end, error] = std::from_chars(literal.data(), last, value);
    if (error == std::errc() && end == last) return value;
    if (error != std::errc::result_out_of_range) return std::nullopt;
    // from_chars leaves the value unset when out of range; strtod (the process keeps the C
    // locale) tells an underflow, which it rounds to zero, from an overflow to infinity.
    const double rounded = std::strtod(std::string(literal).c_str(), nullptr);
    if (std::isinf(rounded)) return std::nullopt;
    return rounded;
  }

  static bool read_integer(std::string_view literal, JsonNode& node) {
    const char* first = literal.data();
    const char* last = literal.data() + literal.size();
    if (literal.front() == '-') {
      std::int64_t value = 0;
      const auto [end, error] = std::from_chars(first, last, value);
      if (error != std::errc() || end != last) return false;
      // -0 has no integer form that keeps its sign, so it becomes the double -0.0.
      node.node = value == 0 ? JsonNumber(-0.0) : JsonNumber(value);
      return true;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return false;
    node.node = JsonNumber(value);
    return true;
  }

  bool is_digit_here() const {
    return position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9';
  }
  void skip_digits() {
    while (is_digit_here()) ++position_;
  }
  bool consume(char c) {
    if (position_ < text_.size() && text_[position_] == c) {
      ++position_;
      return true;
    }
    return false;
  }
  void skip_whitespace() {
    while (position_ < text_.size()) {
      const char c = text_[position_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++position_;
    }
  }

  bool stop_or_eof(std::string_view what) {
    return stop(position_ >= text_.size() ? "EOF while parsing a value" : what);
  }
  bool stop(std::string_view what) {
    failure_ = failure_at(what);
    return false;
  }

  // Lines and columns count from 1; the column is that of the last byte read.
  std::string failure_at(std::string_view what) const {
    std::size_t line = 1;
    std::size_t column = 0;
    const std::size_t end = std::min(position_ + 1, text_.size());
    for (std::size_t i = 0; i < end; ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    return fmt::format("{} at line {} column {}", what, line, column);
  }

  std::string_view text_;
  std::size_t position_ = 0;
  std::string failure_;
};

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void append_json_number(std::string& out, const JsonNumber& number) {
  if (const auto* unsigned_value = std::get_if<std::uint64_t>(&number)) {
    fmt::format_to(std::back_inserter(out), "{}", *unsigned_value);
  } else if (const auto* signed_value = std::get_if<std::int64_t>(&number)) {
    fmt::format_to(std::back_inserter(out), "{}", *signed_value);
  } else {
    append_json_double(out, std::get<double>(number));
  }
}

}  // namespace

void append_json_double(std::string& out, double value) {
  if (std::isfinite(value)) {
    append_float_json(out, value);
  } else {
    out.append("null");
  }
}

Result<JsonValue, std::string> parse_json_text(std::string_view text) {
  return JsonParser(text).parse_document();
}

void append_json_compact(std::string& out, const JsonNode& node) {
  switch (node.node.index()) {
    case 0:
      out.append("null");
      return;
    case 1:
      out.append(std::get<bool>(node.node) ? "true" : "false");
      return;
    case 2:
      append_json_number(out, std::get<JsonNumber>(node.node));
      return;
    case 3:
      append_json_string(out, std::get<std::string>(node.node));
      return;
    case 4: {
      out.push_back('[');
      const auto& elements = std::get<JsonArray>(node.node);
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) out.push_back(',');
        append_json_compact(out, elements[i]);
      }
      out.push_back(']');
      return;
    }
    default: {
      out.push_back('{');
      const auto& members = std::get<JsonObject>(node.node);
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) out.push_back(',');
        append_json_string(out, members[i].name);
        out.push_back(':');
        append_json_compact(out, members[i].value);
      }
      out.push_back('}');
      return;
    }
  }
}

std::string json_compact_text(const JsonNode& node) {
  std::string out;
  append_json_compact(out, node);
  return out;
}

}  // namespace velmoran
