// The password as the login request carries it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmoran {

// The initialisation vector of every password encryption. It is fixed so that the same password
// and key always give the same text; it is no secret, but whatever decrypts the login password
// must use the same value.
inline constexpr std::array<std::uint8_t, 16> kPasswordIv{};

// The text to send as the login password. An empty key gives the password unchanged; otherwise
// the password's bytes are encrypted with AES-256-CBC under the SHA-256 digest of the key's bytes
// with kPasswordIv and PKCS#7 padding, and the cipher text is given in standard Base64 with
// padding on one line. Never fails.
std::string prepare_login_password(std::string password, std::string_view key);

}  // namespace velmoran
