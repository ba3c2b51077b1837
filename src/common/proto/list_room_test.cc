/*
 * Checks that decoding reserves each list's room ahead of the merge. One message gets exactly its
 * element count, a list merged into again grows geometrically, and input that fails gets no large
 * reservation. Builders write varints and length-delimited fields, and merged_as_a_field frames a
 * body as a nested field so merge_value takes the same path as a list inside another message.
 * ListShape records whether the decode succeeded, and the size and capacity of one member list.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "common/codec/protobuf_wire.h"
#include "common/memory/batch_budget.h"
#include "common/proto/list_room_internal.h"
#include "common/proto/messages_decode.h"
#include "common/proto/messages_decode_internal.h"
#include "support/allocation_cap_test_util.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::AllocationPeak;
using ::velmoran::testing::hex_bytes;

std::string varint(std::uint64_t value) {
  ProtobufWriter writer;
  writer.write_varint(value);
  return std::move(writer).bytes();
}

std::string field(std::uint32_t tag, std::string_view body) {
  ProtobufWriter writer;
  writer.write_length_delimited_field(tag, body);
  return std::move(writer).bytes();
}

std::string repeated(std::string_view unit, std::size_t count) {
  std::string all;
  for (std::size_t i = 0; i < count; ++i) all += unit;
  return all;
}

// `body` merged as a message M that lies in a field of another, as every list's message does.
template <typename M>
DecodeResult<M> merged_as_a_field(std::string_view body) {
  // The length prefix makes the body a length-delimited value, the only wire type for which room
  // is made.
  const std::string framed = varint(body.size()) + std::string(body);
  ProtobufReader reader(framed);
  M msg;
  TRY(merge_value(reader, WireType::LengthDelimited, kProtobufNestingBudget, msg));
  return msg;
}

struct ListShape {
  bool decoded = false;
  std::size_t size = 0;
  // A default ListShape, with decoded false, stands for a failed decode.
  std::size_t capacity = 0;
};

template <typename M, auto Member>
ListShape shape_of(std::string_view body) {
  const DecodeResult<M> msg = merged_as_a_field<M>(body);
  // On a failed decode the case fails at its assertion and never reads a list.
  if (!msg.ok()) return {};
  const auto& list = (*msg).*Member;
  return {true, list.size(), list.capacity()};
}

// One list field: `count` elements of field `tag`, each of body `element`, with a field of
// another row of the message halfway, as a server may interleave them.
struct ListCase {
  const char* path;
  std::uint32_t tag;
  std::string element;
  std::string between;
  // Each case's shape_of instance decodes the body as its message and reads back that case's own
  // list.
  ListShape (*shape)(std::string_view body);
};

std::string list_body(const ListCase& list, std::size_t count) {
  const std::string element = field(list.tag, list.element);
  // For 1000 elements this gives 500, then the other field, then 500, so the count must step over
  // a field that belongs to no list of this case.
  return repeated(element, count / 2) + list.between + repeated(element, count - count / 2);
}

TEST(ListRoomTest, EachListHoldsExactlyItsElements) {
  const std::string unknown = hex_bytes("b8 01 01");  // field 23, a varint
  const ListCase cases[] = {
      {"ArrayMsg.value", 1, hex_bytes("28 01"), unknown, &shape_of<ArrayMsg, &ArrayMsg::value>},
      {"VertexMsg.properties", 2, hex_bytes("28 01"), field(1, hex_bytes("08 01")),
       &shape_of<VertexMsg, &VertexMsg::properties>},
      {"EdgeMsg.properties", 2, "", field(1, ""), &shape_of<EdgeMsg, &EdgeMsg::properties>},
      {"PathMsg.sub_paths", 2, "", field(1, ""), &shape_of<PathMsg, &PathMsg::sub_paths>},
      {"PathWithProMsg.properties", 2, "", field(1, ""),
       &shape_of<PathWithProMsg, &PathWithProMsg::properties>},
      {"IndexSchemaMsg.properties", 5, hex_bytes("08 01"), field(2, "i"),
       &shape_of<IndexSchemaMsg, &IndexSchemaMsg::properties>},
      {"VertexSchemaMsg.properties", 9, "", field(3, "v"),
       &shape_of<VertexSchemaMsg, &VertexSchemaMsg::properties>},
      {"VertexSchemaMsg.indexes", 13, "", field(9, ""),
       &shape_of<VertexSchemaMsg, &VertexSchemaMsg::indexes>},
      {"EdgeSchemaMsg.properties", 7, "", field(8, ""),
       &shape_of<EdgeSchemaMsg, &EdgeSchemaMsg::properties>},
      {"EdgeSchemaMsg.vertex_type_pair", 8, hex_bytes("08 01"), field(7, ""),
       &shape_of<EdgeSchemaMsg, &EdgeSchemaMsg::vertex_type_pair>},
      {"EdgeSchemaMsg.indexes", 12, "", unknown, &shape_of<EdgeSchemaMsg, &EdgeSchemaMsg::indexes>},
      {"DataSetMsg.header", 1, "a", field(2, ""), &shape_of<DataSetMsg, &DataSetMsg::header>},
      {"DataSetMsg.row", 2, "", field(1, "a"), &shape_of<DataSetMsg, &DataSetMsg::row>},
  };
  for (const ListCase& list : cases) {
    SCOPED_TRACE(list.path);
    // Grown one by one, 1000 elements leave room for 1024.
    const ListShape shape = list.shape(list_body(list, 1000));
    ASSERT_TRUE(shape.decoded);
    EXPECT_EQ(shape.size, 1000u);
    // Capacity equal to size shows the room was reserved once from the count, not grown.
    EXPECT_EQ(shape.capacity, 1000u);
  }
}

TEST(ListRoomTest, CountsEachVarintOfAPackedRunAndEachOneAlone) {
  // Field 3 gets 300 one-byte varints packed, 100 lone varints, 300 two-byte and 300 ten-byte
  // varints packed, and one empty run. Each varint has exactly one byte below 0x80, so the count
  // is 300 + 100 + 300 + 0 + 300 = 1000. The header field in between counts toward another list.
  const std::string body = field(3, repeated(hex_bytes("05"), 300)) +
                           repeated(hex_bytes("18 05"), 100) + field(1, "a") +
                           field(3, repeated(hex_bytes("80 01"), 300)) + field(3, "") +
                           field(3, repeated(hex_bytes("ff ff ff ff ff ff ff ff ff 01"), 300));
  const ListShape shape = shape_of<DataSetMsg, &DataSetMsg::count>(body);
  ASSERT_TRUE(shape.decoded);
  EXPECT_EQ(shape.size, 1000u);
  EXPECT_EQ(shape.capacity, 1000u);
}

// The blocks a value of arrays asks for: its array's box and what its list takes.
TEST(ListRoomTest, AListMergedAgainAndAgainAsksForFewBlocks) {
  struct Case {
    const char* name;
    std::string value;
    std::uint64_t most_blocks;
  };
  const std::string one_value = field(1, hex_bytes("28 01"));
  // Both cases decode 10000 values into one array; they differ only in how many payloads those
  // values arrive in.
  const Case cases[] = {
      {"one array of 10000 values", field(8, repeated(one_value, 10'000)), 2},
      // Each payload merges into the array held, a list met again each time: by half again at
      // least, about 23 steps; room for the one element added each time would be 10000.
      {"10000 arrays of one value", repeated(field(8, one_value), 10'000), 40},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The budget has no byte limit here and serves to count the blocks allocated by the decode.
    BatchBudget counted({.bytes = static_cast<std::size_t>(-1)});
    const DecodeResult<ValueMsg> value = decode_result_row_value(test.value);
    const std::uint64_t blocks = counted.allocations();
    ASSERT_TRUE(value.ok());
    ASSERT_EQ(value->object.index(), ObjectTag::ValueArray);
    EXPECT_EQ(std::get<ObjectTag::ValueArray>(value->object)->value.size(), 10'000u);
    EXPECT_LE(blocks, test.most_blocks);
  }
}

// What the decode of a broken value may hold, whatever follows the fault: its failure's text.
constexpr std::size_t kFailureBytes = 1024;

TEST(ListRoomTest, NoRoomIsAskedForElementsBeyondWhatCanBeRead) {
  struct Case {
    const char* name;
    std::string value;
    std::string failure;
  };
  // 10000 well-formed elements follow each fault, so reserving for them would take far more than
  // kFailureBytes.
  const std::string elements = repeated(field(1, hex_bytes("28 01")), 10'000);
  const std::string prefix = "failed to decode Protobuf message: ";
  // The first value claims one byte more than it holds, the second starts with a length that is no
  // varint, and the third holds one element whose length runs one byte past its array. In each
  // case the room made stops at the fault, before any of the 10000 elements are counted.
  const Case cases[] = {
      {"an array that claims more than the input",
       hex_bytes("42") + varint(elements.size() + 1) + elements,
       prefix + "ValueMsg.object: buffer underflow"},
      {"an element whose length is no varint",
       field(8, hex_bytes("0a ff ff ff ff ff ff ff ff ff ff") + elements),
       prefix + "ArrayMsg.value: ValueMsg.object: invalid varint"},
      {"an element that reaches past its array",
       field(8, hex_bytes("0a") + varint(elements.size() + 1) + elements) + hex_bytes("08 01"),
       prefix + "ValueMsg.object: ArrayMsg.value: ValueMsg.object: invalid wire type: "
                "LengthDelimited (expected Varint)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    AllocationPeak peak;
    const DecodeResult<ValueMsg> value = decode_result_row_value(test.value);
    // This is the peak of bytes held during the decode, the error text included, which must stay
    // under 1 KiB.
    const std::size_t held = peak.bytes();
    ASSERT_FALSE(value.ok());
    EXPECT_EQ(value.error().text(), test.failure);
    EXPECT_LT(held, kFailureBytes);
  }
}

}  // namespace
}  // namespace velmoran
