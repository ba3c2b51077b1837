#include "common/client_lib/http_uri.h"

#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

TEST(ParseHttpUri, ReadsHostAndPort) {
  struct Case {
    std::string uri;
    std::string host;
    std::uint16_t port;
  };
  const Case cases[] = {
      {"http://127.0.0.1:9000", "127.0.0.1", 9000},
      {"http://127.0.0.1", "127.0.0.1", 80},
      {"http://localhost:65535", "localhost", 65535},
      {"http://db.example:0", "db.example", 0},
      {"http://[::1]:7000", "[::1]", 7000},
      {"http://[::1]", "[::1]", 80},
      {"http://127.0.0.1:9000/some/path?x=1#f", "127.0.0.1", 9000},
      {"http://user:pw@127.0.0.1:9000", "127.0.0.1", 9000},
      {"http://127.0.0.1:09000", "127.0.0.1", 9000},
      {"http://127.0.0.1/a%20b", "127.0.0.1", 80},
  };
  for (const Case& c : cases) {
    const std::optional<HttpAuthority> authority = parse_http_uri(c.uri);
    ASSERT_TRUE(authority.has_value()) << c.uri;
    EXPECT_EQ(*authority, (HttpAuthority{c.host, c.port})) << c.uri;
  }
}

TEST(ParseHttpUri, RefusesWhatIsNoUri) {
  const std::string refused[] = {
      "http://",                       // empty host
      "http://:9000",                  // empty host with a port
      "http:///path",                  // empty host before a path
      "http://127.0.0.1 :9000",        // a space
      "http:// 127.0.0.1:9000",        // a leading space
      "http://127.0.0.1:9000 ",        // a trailing space
      "http://127.0.0.1:9000/a b",     // a space in the path
      "http://127.0.0.1:",             // empty port
      "http://127.0.0.1:65536",        // port out of range
      "http://127.0.0.1:123456",       // too many port digits
      "http://127.0.0.1:9x",           // port not a number
      "http://http://127.0.0.1:9000",  // a doubled prefix leaves the host "http" with no port
      "http://[::1",                   // unclosed literal
      "http://[zz]:1",                 // not an address literal
      "http://h\xc3\xa9:1",            // a byte outside ASCII
      "http://h\t:1",                  // a control character
      "http://a\"b:1",                 // not a URI character
      "http://127.0.0.1/%zz",          // a broken percent escape
      "http://127.0.0.1/%4",           // a cut percent escape
      "https://127.0.0.1:1",           // not the plain HTTP scheme
  };
  for (const std::string& uri : refused) {
    EXPECT_EQ(parse_http_uri(uri), std::nullopt) << uri;
  }
}

}  // namespace
}  // namespace velmoran
