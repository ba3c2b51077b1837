#include "common/proto/data_set_bytes_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/codec/protobuf_wire.h"
#include "common/proto/data_set_table.h"
#include "common/proto/messages_decode.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::byte_mutations;
using ::velmoran::testing::hex_bytes;

std::string field(std::uint32_t tag, std::string_view body) {
  ProtobufWriter writer;
  writer.write_length_delimited_field(tag, body);
  return std::move(writer).bytes();
}

std::string header(std::string_view name) { return field(1, name); }

// A DataSetMsg row of ValueMsg bodies, each in annotated hex.
std::string row(const std::vector<std::string_view>& value_hexes) {
  std::string values;
  for (const std::string_view value_hex : value_hexes) values += field(1, hex_bytes(value_hex));
  return field(2, values);
}

// Every scalar kind, unset values, "#skip" markers, multi-byte and invalid UTF-8, and values
// that only the full decoder of one value reads.
const std::string kGoodDataSet =
    header("k") + header("\xe5\x90\x8d\xe5\x89\x8d") + header("c") + header("d") + header("e") +
    row({R"(12 01 "x"                       # str)", R"(38 07                           # u64)",
         R"(30 ff ff ff ff ff ff ff ff ff 01  # i64 -1)",
         R"(a0 01 05                        # u32)",
         R"(28 fe ff ff ff ff ff ff ff ff 01  # i32 -2)",
         R"(21 00 00 00 00 00 00 f8 3f      # double 1.5)",
         R"(1d 00 00 80 3e                  # float 0.25)",
         R"(08 01                           # bool)", R"(08 00)",
         R"(                                # unset)"}) +
    row({R"(12 05 c3 a9 e2 9c 93            # "é✓")",
         R"(12 05 "#skip"                   # widens the cell before)", R"()", R"(12 07 "a#skipb")",
         R"(12 04 "l1" 0a "2"               # two lines)",
         R"(12 05 "#skip"                   # widens the last cell)"}) +
    row({R"(12 05 "#skip"                   # nothing before it yet)",
         R"(4a 05 08 01 12 01 "a"           # vid)",
         R"(12 02 "b" ff                    # not UTF-8)",
         R"(38 01 12 01 "z"                 # the last of the oneof wins)",
         R"(b8 01 01                        # unknown field only)",
         R"(42 04 0a 02 38 02               # array)"}) +
    field(2, "") + hex_bytes("1a 02 01 02  18 03  # count, packed and not");

// The full path: the data set decoded as the result of an answer, then filled as a table.
std::optional<DataSetMsg> full_decode(std::string_view data_set) {
  DecodeResult<ClientResponse> response = decode_client_response(field(2, data_set));
  if (!response.ok()) return std::nullopt;
  return *response->result;
}

// The fast path declines, or it shows what the full path shows; true when it took the bytes,
// so that a set of inputs can tell that it did not decline them all.
bool expect_equivalent(std::string_view data_set) {
  TextTable table;
  const std::optional<std::uint64_t> rows = fill_table_from_data_set_msg_bytes(data_set, table);
  if (!rows) return false;
  const std::optional<DataSetMsg> decoded = full_decode(data_set);
  EXPECT_TRUE(decoded.has_value()) << "accepted what the full decode refuses";
  if (decoded) {
    EXPECT_EQ(*rows, decoded->row.size());
    EXPECT_EQ(table.render(), render_data_set(*decoded, /*with_header=*/true));
  }
  return true;
}

TEST(DataSetBytesTable, ShowsTheGoodBatchAsTheFullPathDoes) {
  TextTable table;
  ASSERT_EQ(fill_table_from_data_set_msg_bytes(kGoodDataSet, table), 4u);
  const std::optional<DataSetMsg> decoded = full_decode(kGoodDataSet);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(table.render(), render_data_set(*decoded, /*with_header=*/true));
}

TEST(DataSetBytesTable, DeclinesOrAgreesOnEveryMutation) {
  std::size_t accepted = 0;
  for (const std::string& data_set : byte_mutations(kGoodDataSet)) {
    SCOPED_TRACE(::testing::PrintToString(data_set));
    accepted += expect_equivalent(data_set) ? 1u : 0u;
  }
  EXPECT_GT(accepted, 0u);
}

TEST(DataSetBytesTable, LeavesUnusualShapesToTheFullDecode) {
  struct Case {
    const char* name;
    std::string data_set;
  };
  const Case cases[] = {
      {"a header after a row", kGoodDataSet + header("late")},
      {"an unknown field", kGoodDataSet + hex_bytes("20 01")},
      {"an unknown field in a row", kGoodDataSet + field(2, hex_bytes("10 01"))},
      {"an unknown group", kGoodDataSet + hex_bytes("23 08 01 24")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(full_decode(c.data_set).has_value());
    TextTable table;
    EXPECT_FALSE(fill_table_from_data_set_msg_bytes(c.data_set, table).has_value());
  }
}

// A row of one value that holds `arrays` arrays, each inside the one before.
std::string nested_arrays(int arrays) {
  std::string value;
  for (int i = 0; i < arrays; ++i) value = field(8, field(1, value));
  return header("deep") + field(2, field(1, value));
}

TEST(DataSetBytesTable, NestsValuesAsDeeplyAsTheFullDecode) {
  // The answer, its data set, the row and the value take the first four levels of a hundred;
  // each array takes two more.
  ASSERT_TRUE(full_decode(nested_arrays(48)).has_value());
  ASSERT_FALSE(full_decode(nested_arrays(49)).has_value());
  std::size_t accepted = 0;
  for (const int arrays : {47, 48, 49}) {
    SCOPED_TRACE(arrays);
    const std::string data_set = nested_arrays(arrays);
    TextTable table;
    EXPECT_EQ(fill_table_from_data_set_msg_bytes(data_set, table).has_value(),
              full_decode(data_set).has_value());
    accepted += expect_equivalent(data_set) ? 1u : 0u;
  }
  EXPECT_GT(accepted, 0u);
}

}  // namespace
}  // namespace velmoran
