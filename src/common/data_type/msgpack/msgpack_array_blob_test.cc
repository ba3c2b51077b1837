/*
 * Tests the array, blob, UUID and byte-list readers on MessagePack written as hex. Each case
 * builds a fresh input. Each reader result is turned into a value to compare, or into its failure
 * text, or "ok". The cases cover the encodings each record accepts and the exact messages of
 * refused input. They also cover the rule that a UUID comes only from 16 raw bytes, with text
 * offered instead quoted by a 1 KiB excerpt.
 */
#include "common/data_type/msgpack/msgpack_array_blob.h"

#include <gtest/gtest.h>

#include <string>

#include "common/data_type/msgpack/msgpack_value_records_internal.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::hex_bytes;

template <typename Record>
MpResult<Record> read(MpResult<Record> (*reader)(MsgpackInput&), std::string_view hex) {
  const std::string bytes = hex_bytes(hex);
  MsgpackInput input(bytes);
  return reader(input);
}

template <typename Record>
std::string failure(MpResult<Record> (*reader)(MsgpackInput&), std::string_view hex) {
  const MpResult<Record> record = read(reader, hex);
  // Success becomes "ok", so a case can require acceptance as well as a message.
  return record.ok() ? "ok" : message_pack_error_text(record.error());
}

TEST(MsgpackArrayValue, FormsOfTheOneField) {
  // Four encodings of the same one-field record must each give {1, 2}.
  for (const char* hex : {"81 a4 76 61 6c 73 92 01 02", "81 00 92 01 02", "91 92 01 02",
                          "82 a1 78 81 a1 79 80 a4 76 61 6c 73 92 01 02"}) {
    const MpResult<ArrayValue<std::int64_t>> array =
        read(MsgpackReadOf<ArrayValue<std::int64_t>>::read, hex);
    ASSERT_TRUE(array.ok()) << hex;
    EXPECT_EQ(array->vals, (std::vector<std::int64_t>{1, 2})) << hex;
  }
  // The int32 cases cover an empty record, a wrong field count, a repeated field, a missing field
  // and a wrong type. They also cover 2147483648, one past the int32 maximum.
  const auto ints = MsgpackReadOf<ArrayValue<std::int32_t>>::read;
  EXPECT_EQ(failure(ints, "90"), "invalid length 0, expected struct ArrayValue with 1 element");
  EXPECT_EQ(failure(ints, "92 91 01 91 02"), "invalid length 1");
  EXPECT_EQ(failure(ints, "82 a4 76 61 6c 73 91 01 a4 76 61 6c 73 91 02"),
            "duplicate field `vals`");
  EXPECT_EQ(failure(ints, "80"), "missing field `vals`");
  EXPECT_EQ(failure(ints, "c4 01 01"), "invalid type: integer `1`, expected a sequence");
  EXPECT_EQ(failure(ints, "91 91 ce 80 00 00 00"),
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(failure(ints, "c0"), "invalid type: unit value, expected struct ArrayValue");
}

TEST(MsgpackBlobValue, InlineAndLocatorForms) {
  for (const char* hex :
       {"81 a6 49 6e 6c 69 6e 65 c4 02 61 62", "81 a6 49 6e 6c 69 6e 65 92 61 62"}) {
    const MpResult<BlobValue> blob = read(deserialize_blob_value_mp, hex);
    ASSERT_TRUE(blob.ok()) << hex;
    EXPECT_EQ(std::get<InlineBlobValue>(blob->blob).bytes, (std::vector<std::uint8_t>{0x61, 0x62}));
  }
  for (const char* hex :
       {"81 a7 4c 6f 63 61 74 6f 72 81 a4 67 75 69 64 07", "81 a7 4c 6f 63 61 74 6f 72 91 07",
        "81 01 81 00 07", "81 01 c4 02 07 09"}) {
    const MpResult<BlobValue> blob = read(deserialize_blob_value_mp, hex);
    ASSERT_TRUE(blob.ok()) << hex;
    EXPECT_EQ(std::get<BlobLocator>(blob->blob).guid, 7u) << hex;
  }
  // A bare variant name fails, since both blob variants carry a payload.
  EXPECT_EQ(failure(deserialize_blob_value_mp, "a6 49 6e 6c 69 6e 65"),
            "invalid type: unit variant, expected newtype variant");
  EXPECT_EQ(failure(deserialize_blob_value_mp, "81 a1 58 90"),
            "unknown variant `X`, expected `Inline` or `Locator`");
  // There are two variants, so index 2 is out of range.
  EXPECT_EQ(failure(deserialize_blob_value_mp, "81 02 91 01"),
            "invalid value: integer `2`, expected variant index 0 <= i < 2");
  EXPECT_EQ(failure(deserialize_blob_value_mp, "80"), "invalid length 0");
  EXPECT_EQ(failure(MsgpackReadOf<BlobLocator>::read, "c4 00"),
            "invalid length 0, expected struct BlobLocator with 1 element");
  EXPECT_EQ(failure(MsgpackReadOf<BlobLocator>::read, "81 a4 67 75 69 64 ff"),
            "invalid value: integer `-1`, expected u64");
  // The full u64 range is accepted for a guid, while a negative integer is refused.
  EXPECT_EQ(
      failure(MsgpackReadOf<BlobLocator>::read, "81 a4 67 75 69 64 cf ff ff ff ff ff ff ff ff"),
      "ok");
}

TEST(MsgpackUuidValue, TakenFromSixteenBytesOnly) {
  const MpResult<UuidValue> uuid =
      read(deserialize_uuid_value_mp, "c4 10 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff");
  ASSERT_TRUE(uuid.ok());
  EXPECT_EQ(uuid_text(uuid->uuid), "00112233-4455-6677-8899-aabbccddeeff");
  // A str of 16 bytes that are not UTF-8 is also accepted as a UUID.
  EXPECT_TRUE(
      read(deserialize_uuid_value_mp, "b0 ff 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff").ok());

  // rfind at position 0 tests only the prefix, since the rest of the message carries the found
  // length.
  EXPECT_EQ(failure(deserialize_uuid_value_mp, "c4 0f 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee")
                .rfind("UUID parsing failed: ", 0),
            0u);
  EXPECT_EQ(failure(deserialize_uuid_value_mp, "a2 ff 11"), "invalid UTF-8");
  // A UUID in its 36-character text form, as a str 8, is refused and quoted whole.
  const std::string text_form =
      "d9 24" + std::string(
                    " 30 30 31 31 32 32 33 33 2d 34 34 35 35 2d 36 36 37 37 2d 38 38 39 39 "
                    "2d 61 61 62 62 63 63 64 64 65 65 66 66");
  EXPECT_EQ(failure(deserialize_uuid_value_mp, text_form),
            "invalid type: string \"00112233-4455-6677-8899-aabbccddeeff\", expected bytes");
  EXPECT_EQ(failure(deserialize_uuid_value_mp, "90"), "invalid type: sequence, expected bytes");
}

TEST(MsgpackUuidValue, ALongTextOfferedIsQuotedByAnExcerpt) {
  // A str 32 of 1 MiB of 'a': its first KiB is quoted, then its length.
  const std::string text(std::size_t{1} << 20, 'a');
  // A str 32 header: 0xdb and then 1048576 in big-endian, 00 10 00 00.
  std::string bytes = "\xdb";
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<char>((text.size() >> shift) & 0xff));
  }
  bytes += text;
  MsgpackInput input(bytes);
  const MpResult<UuidValue> uuid = deserialize_uuid_value_mp(input);
  ASSERT_FALSE(uuid.ok());
  // The quote stops after 1024 bytes, then an ellipsis and the full byte count.
  EXPECT_EQ(
      message_pack_error_text(uuid.error()),
      "invalid type: string \"" + std::string(1024, 'a') + "\"… (1048576 bytes), expected bytes");
}

TEST(MsgpackByteList, BytesFromABinOrSmallIntegers) {
  // A bin is taken byte for byte.
  EXPECT_EQ(*read(deserialize_byte_list_mp, "c4 02 00 ff"), (std::vector<std::uint8_t>{0, 255}));
  EXPECT_EQ(failure(deserialize_byte_list_mp, "92 01 cd 01 00"),
            "invalid value: integer `256`, expected u8");
  EXPECT_EQ(failure(deserialize_byte_list_mp, "91 ff"), "invalid value: integer `-1`, expected u8");
}

}  // namespace
}  // namespace velmoran
