/*
 * Tests the graph-element record readers through MsgpackReadOf: several encodings of one EdgeKey,
 * unknown keys skipped with their values, the exact failure texts for broken records, sub-path
 * order within a Path, and a length prefix that outruns its input.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/data_type/msgpack/msgpack_value_records_internal.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::hex_bytes;

// Any reader taking a MsgpackInput and giving its record, so one helper serves every record type.
template <typename Record>
using Reader = MpResult<Record> (*)(MsgpackInput&);

// Converts the hex, builds an input over those bytes and runs the reader. The bytes stay in scope
// for the whole read.
template <typename Record>
MpResult<Record> read(Reader<Record> reader, std::string_view hex) {
  const std::string bytes = hex_bytes(hex);
  MsgpackInput input(bytes);
  return reader(input);
}

// Gives "ok" or the error text, so success and failure cases are compared in one form.
template <typename Record>
std::string failure(Reader<Record> reader, std::string_view hex) {
  const MpResult<Record> record = read(reader, hex);
  return record.ok() ? "ok" : message_pack_error_text(record.error());
}

// src 1, dst 2, combined_ts 7
constexpr const char* kEdgeKeyForms[] = {
    "83 ae 73 72 63 5f 76 65 72 74 65 78 5f 6b 65 79 01 ae 64 73 74 5f 76 65 72 74 65 78 5f 6b "
    "65 79 02 ab 63 6f 6d 62 69 6e 65 64 5f 74 73 07",
    "83 ab 63 6f 6d 62 69 6e 65 64 5f 74 73 07 ae 64 73 74 5f 76 65 72 74 65 78 5f 6b 65 79 02 "
    "ae 73 72 63 5f 76 65 72 74 65 78 5f 6b 65 79 01",
    "83 02 07 01 02 00 01",
    "93 01 02 07",
};

// Every form in kEdgeKeyForms must read as the same key, so the reader is judged only by the value
// it gives.
TEST(MsgpackGraphElement, EdgeKeyFormsAgree) {
  const EdgeKey expected{VertexKey{1}, VertexKey{2}, 7};
  for (const char* hex : kEdgeKeyForms) {
    const MpResult<EdgeKey> key = read<EdgeKey>(MsgpackReadOf<EdgeKey>::read, hex);
    ASSERT_TRUE(key.ok()) << hex;
    EXPECT_EQ(*key, expected) << hex;
  }
  // unknown keys 7 and "label" are skipped with their values, even nested maps
  const MpResult<EdgeKey> skipped = read<EdgeKey>(
      MsgpackReadOf<EdgeKey>::read, "85 07 81 a1 78 80 a5 6c 61 62 65 6c 91 c0 00 01 01 02 02 07");
  ASSERT_TRUE(skipped.ok());
  EXPECT_EQ(*skipped, expected);
}

// Each text is checked exactly. The "ok" entries mark inputs the readers must accept among ones
// that look close to failures.
TEST(MsgpackGraphElement, BrokenElementsFailWithTheirTexts) {
  EXPECT_EQ(failure<Vertex>(MsgpackReadOf<Vertex>::read, "80"), "missing field `vid`");
  EXPECT_EQ(failure<Vertex>(MsgpackReadOf<Vertex>::read, "81 a3 76 69 64 05"),
            "missing field `properties`");
  EXPECT_EQ(failure<Vertex>(MsgpackReadOf<Vertex>::read, "82 a3 76 69 64 05 00 05"),
            "duplicate field `vid`");
  EXPECT_EQ(failure<Vertex>(MsgpackReadOf<Vertex>::read, "81 d0 01 90"),
            "invalid type: integer `1`, expected field identifier");
  EXPECT_EQ(failure<Vertex>(MsgpackReadOf<Vertex>::read, "92 d1 00 05 c4 00"), "ok");
  EXPECT_EQ(failure<Vertex>(MsgpackReadOf<Vertex>::read, "92 ff 90"),
            "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(failure<Vertex>(MsgpackReadOf<Vertex>::read, "92 cb 3f f0 00 00 00 00 00 00 90"),
            "invalid type: floating point `1.0`, expected u64");
  EXPECT_EQ(failure<Vertex>(MsgpackReadOf<Vertex>::read, "92 a1 35 90"), "unexpected marker 0xa1");
  EXPECT_EQ(failure<Edge>(MsgpackReadOf<Edge>::read, "93 93 01 02 07 90 00"), "invalid length 2");
  EXPECT_EQ(failure<Edge>(MsgpackReadOf<Edge>::read, "91 93 01 02 07"),
            "invalid length 1, expected struct Edge with 2 elements");
  // combined_ts is read with i64 rules, so an unsigned value above the i64 maximum is refused with
  // the value shown.
  EXPECT_EQ(failure<EdgeKey>(MsgpackReadOf<EdgeKey>::read, "93 01 02 cf 80 00 00 00 00 00 00 00"),
            "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(failure<EdgeKey>(MsgpackReadOf<EdgeKey>::read, "93 01 02 d3 ff ff ff ff ff ff ff ff"),
            "ok");
  EXPECT_EQ(failure<EdgeKey>(MsgpackReadOf<EdgeKey>::read, "c4 03 01 02 03"),
            "invalid type: integer `1`, expected tuple struct VertexKey");
  EXPECT_EQ(failure<EdgeKey>(MsgpackReadOf<EdgeKey>::read, "c4 00"),
            "invalid length 0, expected struct EdgeKey with 3 elements");
  EXPECT_EQ(failure<Edge>(MsgpackReadOf<Edge>::read, "c4 01 01"),
            "invalid type: integer `1`, expected struct EdgeKey");
  EXPECT_EQ(failure<PathWithProperty>(MsgpackReadOf<PathWithProperty>::read, "c4 01 01"),
            "invalid type: integer `1`, expected struct Path");
  EXPECT_EQ(failure<Path>(MsgpackReadOf<Path>::read, "a1 61"),
            "invalid type: string \"a\", expected struct Path");
  EXPECT_EQ(failure<Path>(MsgpackReadOf<Path>::read, "a2 c3 28"), "invalid UTF-8");
  EXPECT_EQ(failure<Path>(MsgpackReadOf<Path>::read, "c0"),
            "invalid type: unit value, expected struct Path");
  EXPECT_EQ(failure<Path>(MsgpackReadOf<Path>::read, "92 01 c4 00"), "ok");
  EXPECT_EQ(failure<Path>(MsgpackReadOf<Path>::read, "92 01 c4 01 05"),
            "invalid type: integer `5`, expected struct SubPath");
}

// The second sub-path is checked whole, so a reader that reordered or merged steps would fail.
TEST(MsgpackGraphElement, PathReadsItsStepsInOrder) {
  // source 1; steps (1 -> 2, ts 7) to 2 and (2 -> 3, ts 8) to 3
  const MpResult<Path> path = read<Path>(
      MsgpackReadOf<Path>::read, "82 00 01 01 92 92 93 01 02 07 02 82 00 93 02 03 08 01 03");
  ASSERT_TRUE(path.ok()) << message_pack_error_text(path.error());
  EXPECT_EQ(path->source_vertex_id, VertexKey{1});
  ASSERT_EQ(path->sub_paths.size(), 2u);
  EXPECT_EQ(path->sub_paths[1], (SubPath{EdgeKey{VertexKey{2}, VertexKey{3}, 8}, VertexKey{3}}));
}

// The length prefix declares far more elements than the bytes hold. The read runs out of input and
// reports that, not a length error.
TEST(MsgpackGraphElement, AHugeSubPathCountFailsAtTheEndOfTheInput) {
  EXPECT_EQ(failure<std::vector<SubPath>>(MsgpackReadOf<std::vector<SubPath>>::read,
                                          "dd ff ff ff ff 92 93 01 02 07 02"),
            "unexpected end of input");
}

}  // namespace
}  // namespace velmoran
