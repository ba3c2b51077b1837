/*
 * Checks the login password text: an empty key passes the password through, fixed inputs give
 * fixed outputs, the key is used byte for byte, and padding sets the Base64 length.
 */
#include "common/client_lib/password.h"

#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

TEST(PrepareLoginPassword, EmptyKeyLeavesPasswordUnchanged) {
  EXPECT_EQ(prepare_login_password("pw", ""), "pw");
  EXPECT_EQ(prepare_login_password("", ""), "");
  EXPECT_EQ(prepare_login_password(" \xc3\xa9 ", ""), " \xc3\xa9 ");
}

// These hold only because kPasswordIv is fixed, so the same password and key always give the same
// text.
TEST(PrepareLoginPassword, KnownVectorsWithZeroIv) {
  EXPECT_EQ(prepare_login_password("password", "secret"), "Pcpc8HxNc1GEbqgExpGzhu==");
  EXPECT_EQ(prepare_login_password("", "secret"), "5ds769X39LjZmJtcs0mkjY==");
}

TEST(PrepareLoginPassword, KeyIsTakenByteForByte) {
  // A leading space changes the key's SHA-256 digest and so the cipher text.
  EXPECT_NE(prepare_login_password("password", " secret"),
            prepare_login_password("password", "secret"));
}

TEST(PrepareLoginPassword, PaddingAlwaysAddsABlock) {
  struct Case {
    std::size_t first_length;
    std::size_t last_length;
    std::size_t base64_length;
  };
  // Padding rounds 0–15 bytes up to 16, which Base64 gives as (16+2)/3*4 = 24 characters; 16–31
  // become 32 bytes, or 44 characters; 32–47 become 48 bytes, or 64.
  for (const Case c : {Case{0, 15, 24}, Case{16, 31, 44}, Case{32, 47, 64}}) {
    for (std::size_t n = c.first_length; n <= c.last_length; ++n) {
      const std::string text = prepare_login_password(std::string(n, 'x'), "secret");
      EXPECT_EQ(text.size(), c.base64_length) << "password of " << n << " bytes";
      EXPECT_EQ(text.find_first_not_of(
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace velmoran
