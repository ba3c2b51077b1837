/*
 * Checks the failure message for bytes that cannot become a Uuid. Up to kListedBytes bytes are
 * listed in full as decimal values, and past that the first kListedBytes are listed with a
 * trailing mark. The found length is always given exactly, and a 32 MiB cell checks that the
 * message stays under 8 KiB.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/data_type/arrow_types/element_conversion.h"
#include "common/text/text_excerpt.h"

namespace velmoran {
namespace {

using K = ValueTypeKind;

// "0, 1, ..., 255, 0, ..." for `count` bytes counting up.
std::string counting_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i % 256);
  return bytes;
}

// Gives the list the message should show for counting_bytes(count): each byte's decimal value,
// joined by ", ".
std::string listed(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(i % 256);
  }
  return text;
}

std::string uuid_failure(const std::string& bytes) {
  // Only the failure's message is compared, and the conversion is expected to fail.
  return binary_to_value(bytes, ValueType(K::Uuid)).error().message();
}

TEST(UuidBytesFailure, TheBytesAreListedWholeUpToTheLimit) {
  EXPECT_EQ(uuid_failure(counting_bytes(3)),
            "Cannot transform bytes [0, 1, 2] to Uuid: invalid length: expected 16 bytes, found 3");
  EXPECT_EQ(uuid_failure(counting_bytes(kListedBytes)),
            "Cannot transform bytes [" + listed(kListedBytes) +
                "] to Uuid: invalid length: expected 16 bytes, found 1024");
}

TEST(UuidBytesFailure, PastTheLimitTheFirstBytesAMarkAndTheExactLength) {
  EXPECT_EQ(uuid_failure(counting_bytes(kListedBytes + 1)),
            "Cannot transform bytes [" + listed(kListedBytes) +
                ", …] to Uuid: invalid length: expected 16 bytes, found 1025");
  // A cell of 32 MiB gives a failure of a few KiB, as would one of any length.
  const std::string huge(std::size_t{32} << 20, '\0');
  const std::string failure = uuid_failure(huge);
  EXPECT_LT(failure.size(), std::size_t{8} << 10);
  // On a mismatch only the last 40 characters are printed, which keeps the test output short.
  EXPECT_TRUE(failure.ends_with("found 33554432")) << failure.substr(failure.size() - 40);
}

}  // namespace
}  // namespace velmoran
