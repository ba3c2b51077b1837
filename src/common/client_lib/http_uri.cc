#include "common/client_lib/http_uri.h"

#include <algorithm>

namespace velmoran {
namespace {

constexpr std::string_view kSubDelims = "!$&'()*+,;=";

bool is_alpha_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_unreserved(char c) {
  return is_alpha_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool is_sub_delim(char c) { return kSubDelims.find(c) != std::string_view::npos; }

// Characters of a name or of user information, besides percent escapes.
bool is_name_char(char c) { return is_unreserved(c) || is_sub_delim(c); }

// Checks the percent escapes as it goes.
bool all_chars(std::string_view text, bool (*allowed)(char)) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // An escape needs two more characters after "%": for "%4" at the end, i is 0 and the size is
      // 2, so 0 + 2 >= 2 refuses it.
      if (i + 2 >= text.size()) return false;
      if (!is_hex_digit(text[i + 1]) || !is_hex_digit(text[i + 2])) return false;
      // Skips the two hex digits so they are not checked again as plain characters.
      i += 2;
    } else if (!allowed(text[i])) {
      return false;
    }
  }
  return true;
}

bool is_path_char(char c) {
  return is_name_char(c) || c == ':' || c == '@' || c == '/' || c == '?' || c == '#';
}

bool is_user_char(char c) { return is_name_char(c) || c == ':'; }

bool is_host_name(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), is_name_char);
}

// "[" hex digits, ":" and "." "]": the forms of IPv6 literals, checked by shape only.
bool is_ip_literal(std::string_view host) {
  // At least "[", one inside character and "]"; "[]" is refused.
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
  const std::string_view inside = host.substr(1, host.size() - 2);
  return std::all_of(inside.begin(), inside.end(),
                     [](char c) { return is_hex_digit(c) || c == ':' || c == '.'; });
}

std::optional<std::uint16_t> parse_port(std::string_view digits) {
  // At most five digits keeps the sum below 100000, so the 32-bit accumulator cannot overflow
  // before the range check; leading zeros count toward the five, so "09000" gives 9000.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (const char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

std::optional<HttpAuthority> parse_host_port(std::string_view host_port) {
  std::string_view host = host_port;
  std::optional<std::string_view> port_digits;
  // The port follows the last ":" that is not inside an IPv6 literal.
  const std::size_t colon = host_port.rfind(':');
  const std::size_t bracket = host_port.rfind(']');
  // For "[::1]:7000" the last colon (5) follows the bracket (4), so "7000" is the port; for
  // "[::1]" the last colon (3) is before the bracket (4), so no port is split off.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = host_port.substr(0, colon);
    port_digits = host_port.substr(colon + 1);
  }
  // A host name also accepts IPv4 literals, since digits and dots are name characters; an empty
  // host, as in ":9000", fails here.
  if (!is_host_name(host) && !is_ip_literal(host)) return std::nullopt;
  HttpAuthority authority{std::string(host), kDefaultHttpPort};
  if (port_digits) {
    const std::optional<std::uint16_t> port = parse_port(*port_digits);
    if (!port) return std::nullopt;
    authority.port = *port;
  }
  return authority;
}

}  // namespace

std::optional<HttpAuthority> parse_http_uri(std::string_view uri) {
  if (!uri.starts_with(kHttpPrefix)) return std::nullopt;
  const std::string_view rest = uri.substr(kHttpPrefix.size());
  // With no "/", "?" or "#", authority_end is npos and the whole rest is the authority.
  const std::size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  if (authority_end != std::string_view::npos &&
      !all_chars(rest.substr(authority_end), is_path_char)) {
    return std::nullopt;
  }
  // The last "@" ends the userinfo; the userinfo is only validated, and the host is read from what
  // follows it.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    if (!all_chars(authority.substr(0, at), is_user_char)) return std::nullopt;
    authority.remove_prefix(at + 1);
  }
  return parse_host_port(authority);
}

}  // namespace velmoran
