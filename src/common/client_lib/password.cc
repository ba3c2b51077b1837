#include "common/client_lib/password.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace velmoran {
namespace {

using Bytes = std::vector<unsigned char>;

std::array<unsigned char, SHA256_DIGEST_LENGTH> sha256(std::string_view text) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
  return digest;
}

// The OpenSSL calls take int lengths, so longer texts go through them piece by piece. A
// multiple of both the cipher block and the Base64 group keeps the pieces seamless.
constexpr std::size_t kPiece = std::size_t{3} << 28;

// AES-256-CBC with PKCS#7 padding, which always adds between 1 and 16 bytes.
Bytes encrypt_aes256_cbc(std::string_view plain, const unsigned char* key) {
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
      EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context) throw std::bad_alloc();
  Bytes cipher(plain.size() + 16);
  std::size_t written = 0;
  // With a valid key, IV and context these calls fail only when memory runs out.
  EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, kPasswordIv.data());
  for (std::size_t from = 0; from < plain.size(); from += kPiece) {
    const std::string_view piece = plain.substr(from, kPiece);
    int piece_written = 0;
    EVP_EncryptUpdate(context.get(), cipher.data() + written, &piece_written,
                      reinterpret_cast<const unsigned char*>(piece.data()),
                      static_cast<int>(piece.size()));
    written += static_cast<std::size_t>(piece_written);
  }
  int final_written = 0;
  EVP_EncryptFinal_ex(context.get(), cipher.data() + written, &final_written);
  cipher.resize(written + static_cast<std::size_t>(final_written));
  return cipher;
}

std::string base64(const Bytes& bytes) {
  // Four characters per started group of three bytes, plus the terminator EVP writes.
  std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
  std::size_t written = 0;
  for (std::size_t from = 0; from < bytes.size(); from += kPiece) {
    const std::size_t piece = std::min(kPiece, bytes.size() - from);
    written += static_cast<std::size_t>(
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + written),
                        bytes.data() + from, static_cast<int>(piece)));
  }
  text.resize(written);
  return text;
}

}  // namespace

std::string prepare_login_password(std::string password, std::string_view key) {
  if (key.empty()) return password;
  const auto cipher_key = sha256(key);
  return base64(encrypt_aes256_cbc(password, cipher_key.data()));
}

}  // namespace velmoran
