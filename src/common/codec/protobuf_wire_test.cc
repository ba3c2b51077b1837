/*
 * Tests the protobuf wire reader and writer and the text of DecodeFailure. They round-trip varints
 * through ProtobufWriter and ProtobufReader and check the failures for truncated and overflowing
 * varints. They also split keys, skip groups under a nesting budget, and compare written fields
 * and failure messages with exact bytes and strings.
 */
#include "common/codec/protobuf_wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmoran {
namespace {

// Builds a byte string from integer literals, so fixtures can hold bytes above 0x7f.
std::string bytes_of(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

TEST(ProtobufWireTest, VarintsRoundTripAtEveryLength) {
  const std::vector<std::uint64_t> values = {
      0, 1, 127, 128, 300, 16383, 16384, 0xFFFFFFFFu, 1ull << 63, ~std::uint64_t{0}};
  for (std::uint64_t value : values) {
    ProtobufWriter writer;
    writer.write_varint(value);
    ProtobufReader reader(writer.bytes());
    const auto read = reader.read_varint();
    ASSERT_TRUE(read.ok()) << value;
    EXPECT_EQ(*read, value);
    EXPECT_TRUE(reader.at_end());
  }
}

TEST(ProtobufWireTest, WritesTenBytesForTheTopBit) {
  ProtobufWriter writer;
  writer.write_varint(~std::uint64_t{0});
  // Nine bytes carry 63 one-bits, and the tenth holds the top bit alone as 0x01.
  EXPECT_EQ(writer.bytes(), bytes_of({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}));
}

TEST(ProtobufWireTest, RejectsVarintsThatEndEarlyOrOverflow) {
  // The inputs are an empty buffer, a lone continuation byte, a tenth byte of 0x02 that would need
  // a 65th bit, and an eleventh byte.
  const std::vector<std::string> inputs = {
      "",
      bytes_of({0x80}),
      bytes_of({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}),
      bytes_of({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}),
  };
  for (const std::string& input : inputs) {
    ProtobufReader reader(input);
    const auto read = reader.read_varint();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().description(), "invalid varint");
  }
}

TEST(ProtobufWireTest, SplitsKeysIntoTagAndWireType) {
  // 0x4a is tag 9 with wire type 2. a5 01 is the varint 165 = 20 << 3 | 5, tag 20 with wire type
  // 5, read by the long path.
  const std::string input = bytes_of({0x4a, 0xa5, 0x01});
  ProtobufReader reader(input);
  auto first = reader.read_key();
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->tag, 9u);
  EXPECT_EQ(first->wire_type, WireType::LengthDelimited);
  auto second = reader.read_key();
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->tag, 20u);
  EXPECT_EQ(second->wire_type, WireType::ThirtyTwoBit);
}

TEST(ProtobufWireTest, SkipsGroupsUpToTheirOwnEnd) {
  // Group 8 holding a varint field and an inner group 2.
  const std::string group = bytes_of({0x08, 0x01, 0x13, 0x14, 0x44});
  ProtobufReader reader(group);
  // 08 01 is field 1 holding the varint 1, 13 and 14 open and close group 2, and 44 closes group
  // 8. Budget 2 covers the outer group, and the inner group gets budget 1.
  ASSERT_TRUE(reader.skip_field({8, WireType::StartGroup}, 2).ok());
  EXPECT_TRUE(reader.at_end());

  const std::string inner_group = bytes_of({0x13, 0x14, 0x44});
  ProtobufReader nested_too_deep(inner_group);
  // With budget 1 the outer group passes its check, but inner group 2 is skipped with budget 0 and
  // fails.
  const auto failed = nested_too_deep.skip_field({8, WireType::StartGroup}, 1);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().description(), "recursion limit reached");

  // 0x4c is tag 9 with EndGroup, which closes a group other than 8.
  const std::string other_end_key = bytes_of({0x4c});
  ProtobufReader other_end(other_end_key);
  const auto mismatched = other_end.skip_field({8, WireType::StartGroup}, 2);
  ASSERT_FALSE(mismatched.ok());
  EXPECT_EQ(mismatched.error().description(), "unexpected end group tag");
}

TEST(ProtobufWireTest, WritesFieldsWithTheirKeys) {
  ProtobufWriter writer;
  writer.write_varint_field(1, 3);
  writer.write_bool_field(5, true);
  writer.write_length_delimited_field(2, "ab");
  // 08 03 is field 1 holding 3, 28 01 is field 5 holding true, and 12 02 'a' 'b' is field 2 with
  // length 2.
  EXPECT_EQ(writer.bytes(), bytes_of({0x08, 0x03, 0x28, 0x01, 0x12, 0x02, 'a', 'b'}));
}

TEST(ProtobufWireTest, NamesWireTypes) {
  EXPECT_EQ(wire_type_name(WireType::Varint), "Varint");
  EXPECT_EQ(wire_type_name(WireType::SixtyFourBit), "SixtyFourBit");
  EXPECT_EQ(wire_type_name(WireType::ThirtyTwoBit), "ThirtyTwoBit");
  const auto failure = expect_wire_type(WireType::Varint, WireType::LengthDelimited);
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(failure.error().text(),
            "failed to decode Protobuf message: invalid wire type: Varint (expected "
            "LengthDelimited)");
}

TEST(DecodeFailureTest, TextListsThePathInnermostFirst) {
  DecodeFailure failure("buffer underflow");
  failure.add_path("VidMsg", "label");
  // add_path appends, so the entry added first, the innermost, is printed first.
  failure.add_path("ValueMsg", "object");
  EXPECT_EQ(failure.text(),
            "failed to decode Protobuf message: VidMsg.label: ValueMsg.object: buffer underflow");
}

}  // namespace
}  // namespace velmoran
