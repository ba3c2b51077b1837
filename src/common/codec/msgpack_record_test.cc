/*
 * Tests the MessagePack readers through hex fixtures: records of one three-field table in every
 * form, numbers against their targets' ranges, optional values, enum variants and number lists.
 * Each case turns its hex into bytes and reads them through a fresh MsgpackInput that lives no
 * longer than those bytes. It then compares either the value or the whole failure text from
 * outcome, so a change to any error text shows up here.
 */
#include "common/codec/msgpack_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec/msgpack_enum.h"
#include "common/codec/msgpack_list.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::hex_bytes;

// A record of three required fields of different kinds, compared whole through the defaulted
// equality.
struct Tag {
  std::uint16_t id = 0;
  std::string name;
  std::vector<std::uint32_t> numbers;
  friend bool operator==(const Tag&, const Tag&) = default;
};

// Copies the text into an owned string, so the Tag does not depend on the bytes that read_tag
// holds only while it runs.
MpResult<std::string> read_name(MsgpackInput& input) {
  TRY_ASSIGN(const std::string_view text, read_text(input));
  return std::string(text);
}

// Field order fixes the array positions and the map indices 0, 1 and 2. Only id takes a byte of
// the bin form, so "c4 02 07 08" sets id to 7 and then refuses 8 with name's text "a string".
const MsgpackField<Tag> kTagFields[] = {
    {"id", read_member<&Tag::id, read_number<std::uint16_t>>, take_byte_member<&Tag::id>},
    {"name", read_member<&Tag::name, read_name>, nullptr, "a string"},
    {"numbers", read_member<&Tag::numbers, read_number_list<std::uint32_t>>, nullptr, "a sequence"},
};
const MsgpackRecordLayout<Tag> kTag{"struct Tag", kTagFields};

// The failure text of a decode, or "ok".
template <typename T>
std::string outcome(const MpResult<T>& result) {
  return result.ok() ? "ok" : message_pack_error_text(result.error());
}

MpResult<Tag> read_tag(std::string_view hex) {
  const std::string bytes = hex_bytes(hex);
  MsgpackInput input(bytes);
  return read_record(input, kTag);
}

TEST(MsgpackRecord, AllFormsGiveTheSameRecord) {
  const Tag expected{7, "a", {1, 2}};
  // In the last form the index 3 equals the field count, so read_record_key gives kNoField and
  // skip_value drops its value.
  const char* const forms[] = {
      "83 a2 69 64 07 a4 6e 61 6d 65 a1 61 a7 6e 75 6d 62 65 72 73 92 01 02",
      "83 a7 6e 75 6d 62 65 72 73 92 01 02 a4 6e 61 6d 65 a1 61 a2 69 64 07",
      "83 00 07 01 a1 61 02 92 01 02",
      "83 c4 02 69 64 07 01 c4 01 61 02 c4 02 01 02",
      "93 07 a1 61 92 01 02",
      // unknown keys (a name, an index equal to the field count) are skipped with their values
      "85 a5 6f 74 68 65 72 91 81 a1 78 c0 03 c3 00 07 01 a1 61 02 92 01 02",
  };
  for (const char* hex : forms) {
    const auto tag = read_tag(hex);
    ASSERT_TRUE(tag.ok()) << hex << ": " << outcome(tag);
    EXPECT_EQ(*tag, expected) << hex;
  }
}

// A map fails on the first required field left unset, in table order, and on a repeated key before
// its value is read. An int8-marked zero is refused as a key, since only the unsigned class is an
// index. Four array elements fail with the field count, 3, after all three fields are read. A
// short bin reports the index of the first field it has no byte for.
TEST(MsgpackRecord, BrokenRecordsFailWithTheirTexts) {
  const struct {
    const char* hex;
    const char* text;
  } cases[] = {
      {"80", "missing field `id`"},
      {"81 00 07", "missing field `name`"},
      {"82 a2 69 64 07 00 08", "duplicate field `id`"},
      {"81 d0 00 07", "invalid type: integer `0`, expected field identifier"},
      {"81 ff 07", "invalid type: integer `-1`, expected field identifier"},
      {"81 c0 07", "invalid type: unit value, expected field identifier"},
      {"81 90 07", "invalid type: sequence, expected field identifier"},
      {"92 07 a1 61", "invalid length 2, expected struct Tag with 3 elements"},
      {"94 07 a1 61 90 00", "invalid length 3"},
      {"90", "invalid length 0, expected struct Tag with 3 elements"},
      {"c4 00", "invalid length 0, expected struct Tag with 3 elements"},
      {"c4 01 07", "invalid length 1, expected struct Tag with 3 elements"},
      {"c4 02 07 08", "invalid type: integer `8`, expected a string"},
      {"a3 61 62 63", "invalid type: string \"abc\", expected struct Tag"},
      {"a2 c3 28", "invalid UTF-8"},
      {"c0", "invalid type: unit value, expected struct Tag"},
      {"cb 3f f8 00 00 00 00 00 00", "invalid type: floating point `1.5`, expected struct Tag"},
      {"d4 01 00", "invalid type: newtype struct, expected struct Tag"},
      {"c1", "unexpected marker 0xc1"},
      {"83 00 cd 01 00", "unexpected end of input"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(read_tag(c.hex)), c.text) << c.hex;
}

// Range is checked on the value, not the marker width, so an int64 holding 7 fits u8. An integer
// out of range is an invalid value, a boolean an invalid type, and a str a marker mismatch.
TEST(MsgpackScalar, NumbersFollowTheirTargetsRanges) {
  const auto u8 = [](std::string_view hex) {
    const std::string bytes = hex_bytes(hex);
    MsgpackInput input(bytes);
    return outcome(read_number<std::uint8_t>(input));
  };
  EXPECT_EQ(u8("d3 00 00 00 00 00 00 00 07"), "ok");
  EXPECT_EQ(u8("cd 01 2c"), "invalid value: integer `300`, expected u8");
  EXPECT_EQ(u8("ff"), "invalid value: integer `-1`, expected u8");
  EXPECT_EQ(u8("c3"), "invalid type: boolean `true`, expected u8");
  EXPECT_EQ(u8("a1 35"), "unexpected marker 0xa1");
  EXPECT_EQ(u8("ce 00 00 00"), "unexpected end of input");

  // A float64 too large for float rounds to infinity; 16777217 is one past float's exact 24-bit
  // range, so it becomes 16777216.
  const std::string float64_1e40 = hex_bytes("cb 48 3d 6e 43 aa 5e a5 d7");
  MsgpackInput big(float64_1e40);
  EXPECT_EQ(*read_number<float>(big), std::numeric_limits<float>::infinity());
  const std::string int_16777217 = hex_bytes("ce 01 00 00 01");
  MsgpackInput whole(int_16777217);
  EXPECT_EQ(*read_number<float>(whole), 16777216.0f);
  const std::string int64_max_plus_one = hex_bytes("cf 80 00 00 00 00 00 00 00");
  MsgpackInput wide(int64_max_plus_one);
  EXPECT_EQ(outcome(read_number<std::int64_t>(wide)),
            "invalid value: integer `9223372036854775808`, expected i64");
}

// A non-nil marker is put back so read_number sees the value whole; empty input fails at the first
// take_marker.
TEST(MsgpackRecord, OptionalValuesAreNilOrTheirReadersValue) {
  const auto read_optional_u16 = [](std::string_view hex) {
    const std::string bytes = hex_bytes(hex);
    MsgpackInput input(bytes);
    return read_optional<std::uint16_t>(input, read_number<std::uint16_t>);
  };
  EXPECT_EQ(*read_optional_u16("c0"), std::nullopt);
  EXPECT_EQ(*read_optional_u16("cd 01 2c"), std::optional<std::uint16_t>(300));
  EXPECT_EQ(outcome(read_optional_u16("a1 35")), "unexpected marker 0xa1");
  EXPECT_EQ(outcome(read_optional_u16("")), "unexpected end of input");
}

constexpr std::string_view kColours[] = {"Red", "Green", "Blue"};

constexpr VariantNameIndex kColourIndex{kColours};

// Reads the variant head, then its unit payload, and indexes kColours only when both succeed.
template <typename Names>
std::string read_colour_by(std::string_view hex, const Names& names) {
  const std::string bytes = hex_bytes(hex);
  MsgpackInput input(bytes);
  const auto head = read_variant_head(input, names);
  if (!head.ok()) return message_pack_error_text(head.error());
  const auto unit = read_unit_payload(input, head->form);
  if (!unit.ok()) return message_pack_error_text(unit.error());
  return std::string(kColours[head->index]);
}

// The names as a list and as an index give the same variant or the same failure.
std::string read_colour(std::string_view hex) {
  // Each input is resolved once by the plain name list and once by kColourIndex, and the two
  // outcomes must match.
  const std::string by_list = read_colour_by(hex, std::span<const std::string_view>(kColours));
  EXPECT_EQ(read_colour_by(hex, kColourIndex), by_list) << hex;
  return by_list;
}

// A variant is named by its str, its index, a bin name or a one-entry map with a nil value. Name
// matching is exact, so "red" is unknown. A bin name that is not UTF-8 is shown with a replacement
// character, while such a str fails as invalid UTF-8.
TEST(MsgpackEnum, EveryFormNamesTheSameVariant) {
  for (const char* hex : {"a5 47 72 65 65 6e", "01", "c4 05 47 72 65 65 6e", "81 01 c0",
                          "de 00 01 a5 47 72 65 65 6e c0", "81 c4 05 47 72 65 65 6e c0"}) {
    EXPECT_EQ(read_colour(hex), "Green") << hex;
  }
  EXPECT_EQ(read_colour("82 00 c0 01 c0"), "invalid length 2");
  EXPECT_EQ(read_colour("80"), "invalid length 0");
  EXPECT_EQ(read_colour("81 00 00"), "unexpected marker 0x00");
  EXPECT_EQ(read_colour("03"), "invalid value: integer `3`, expected variant index 0 <= i < 3");
  EXPECT_EQ(read_colour("d0 01"), "invalid type: integer `1`, expected variant identifier");
  EXPECT_EQ(read_colour("a3 72 65 64"),
            "unknown variant `red`, expected one of `Red`, `Green`, `Blue`");
  EXPECT_EQ(read_colour("c4 02 61 ff"),
            "unknown variant `a\xef\xbf\xbd`, expected one of `Red`, `Green`, `Blue`");
  EXPECT_EQ(read_colour("a2 c3 28"), "invalid UTF-8");
}

TEST(MsgpackEnum, UnknownVariantListsOneOrTwoNamesPlainly) {
  constexpr std::string_view one[] = {"Only"};
  constexpr std::string_view two[] = {"Vertex", "Edge"};
  EXPECT_EQ(MessagePackError::unknown_variant("x", one).message,
            "unknown variant `x`, expected `Only`");
  EXPECT_EQ(MessagePackError::unknown_variant("vertex", two).message,
            "unknown variant `vertex`, expected `Vertex` or `Edge`");
}

// A bin stands for a list of its bytes, each read as unsigned, so 0xff becomes 255.
TEST(MsgpackList, BinBytesAreTheElementsOfANumberList) {
  const std::string bytes = hex_bytes("c4 03 01 02 ff");
  MsgpackInput input(bytes);
  const auto list = read_number_list<float>(input);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(*list, (std::vector<float>{1.0f, 2.0f, 255.0f}));
}

// The reservation is capped at one mebibyte: 262144 four-byte or 131072 eight-byte elements, while
// a small count is kept as given.
TEST(MsgpackList, AHugeAnnouncedCountReservesAtMostOneMebibyte) {
  EXPECT_EQ(list_reservation<std::uint32_t>(0xffffffffu), 262144u);
  EXPECT_EQ(list_reservation<std::uint64_t>(0xffffffffu), 131072u);
  EXPECT_EQ(list_reservation<std::uint8_t>(3), 3u);
  const std::string bytes = hex_bytes("dd ff ff ff ff 01 02");
  MsgpackInput input(bytes);
  EXPECT_EQ(outcome(read_number_list<std::uint32_t>(input)), "unexpected end of input");
}

// 300 fits u32 while 2^32 does not, so the latter is an invalid value rather than an invalid type.
TEST(MsgpackList, NonListMarkersAreRefused) {
  const struct {
    const char* hex;
    const char* text;
  } cases[] = {
      {"a1 61", "invalid type: string \"a\", expected a sequence"},
      {"c0", "invalid type: unit value, expected a sequence"},
      {"80", "invalid type: map, expected a sequence"},
      {"92 01 cd 01 2c", "ok"},
      {"92 01 cf 00 00 00 01 00 00 00 00", "invalid value: integer `4294967296`, expected u32"},
  };
  for (const auto& c : cases) {
    const std::string bytes = hex_bytes(c.hex);
    MsgpackInput input(bytes);
    EXPECT_EQ(outcome(read_number_list<std::uint32_t>(input)), c.text) << c.hex;
  }
}

}  // namespace
}  // namespace velmoran
