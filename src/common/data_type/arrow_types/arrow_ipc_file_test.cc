/*
 * Tests read_arrow_ipc_file against stored fixture files: the values of every scalar type,
 * compressed files against their plain twin, record batches joined, columns without rows, types
 * read but not converted, nested lists and old message framing. It also checks the reason given
 * for refusing fixtures altered in one place, and for every truncated prefix of a file. The
 * corrupted bytes are located by their content rather than by fixed positions, so a fixture that
 * is written again with a different layout still points each mutation at the intended field.
 */
#include "common/data_type/arrow_types/arrow_ipc_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/arrow_fixture_test_util.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using velmoran::testing::arrow_fixture;
using velmoran::testing::flip_byte;
using velmoran::testing::hex_bytes;
using velmoran::testing::patched_le;
using velmoran::testing::truncated;

// Reads with the default ArrowReadLimits.
TextResult<ArrowTable> read(const std::string& file) { return read_arrow_ipc_file(file); }

// Gives the first column with this name; throwing instead of returning makes a missing column fail
// the test rather than leave a dangling reference.
const ArrowArray& column(const ArrowTable& table, std::string_view name) {
  for (const ArrowColumn& c : table.columns) {
    if (c.name == name) return c.array;
  }
  throw std::runtime_error("no column " + std::string(name));
}

// Where `pattern` first occurs in `file`: the tests find the bytes they corrupt by content.
std::size_t find(const std::string& file, const std::string& pattern) {
  const std::size_t at = file.find(pattern);
  // Without this check, npos plus the small offsets that callers add would wrap around and corrupt
  // some unrelated byte near the start of the file.
  if (at == std::string::npos) throw std::runtime_error("pattern not in fixture");
  return at;
}

// Checks values at the edges of their ranges (the largest uint64, INT64_MIN) and texts long enough
// that views must point into data buffers. The decimal stores the unscaled -125, which is -1.25 at
// its scale of 2.
TEST(ArrowIpcFile, ReadsEveryScalarTypeWithItsNulls) {
  const auto table = read(arrow_fixture("scalars_plain.arrow"));
  ASSERT_TRUE(table.ok()) << table.error().text();
  ASSERT_EQ(table->columns.size(), 18u);
  EXPECT_EQ(column(*table, "boolean").valid, (std::vector<std::uint8_t>{1, 0, 1}));
  EXPECT_TRUE(column(*table, "boolean").bool_at(0));
  EXPECT_EQ(column(*table, "uint64").value_at<std::uint64_t>(0), 18446744073709551615u);
  EXPECT_EQ(column(*table, "int64").value_at<std::int64_t>(0), INT64_MIN);
  EXPECT_EQ(column(*table, "utf8").bytes_at(2), "日本");
  EXPECT_EQ(column(*table, "utf8_view").bytes_at(2), "a text longer than twelve bytes");
  EXPECT_EQ(column(*table, "binary_view").bytes_at(1), "bytes longer than twelve");
  EXPECT_EQ(column(*table, "large_binary").bytes_at(2), "\x01\x02\x03");
  EXPECT_EQ(column(*table, "null").length, 3u);
  const ArrowArray& decimal = column(*table, "decimal");
  EXPECT_EQ(decimal.type->scale, 2);
  EXPECT_EQ(decimal.value_at<std::int64_t>(0), -125);
  EXPECT_EQ(arrow_type_name(*decimal.type), "Decimal128(38, 2)");
}

// Compares the columns by index, so the LZ4 and zstd fixtures must list their columns in the same
// order as the plain one.
TEST(ArrowIpcFile, CompressedFilesGiveTheSameColumns) {
  const auto plain = read(arrow_fixture("scalars_plain.arrow"));
  ASSERT_TRUE(plain.ok()) << plain.error().text();
  for (const char* name : {"scalars_lz4.arrow", "scalars_zstd.arrow"}) {
    const auto compressed = read(arrow_fixture(name));
    ASSERT_TRUE(compressed.ok()) << name << ": " << compressed.error().text();
    ASSERT_EQ(compressed->columns.size(), plain->columns.size());
    for (std::size_t i = 0; i < plain->columns.size(); ++i) {
      EXPECT_EQ(compressed->columns[i].array, plain->columns[i].array)
          << name << " " << plain->columns[i].name;
    }
  }
}

// The list offsets form one run from 0 to 3 across the joined batches, so child item 2 is the last
// item of row 2.
TEST(ArrowIpcFile, JoinsRecordBatches) {
  const auto table = read(arrow_fixture("two_batches.arrow"));
  ASSERT_TRUE(table.ok()) << table.error().text();
  const ArrowArray& id = column(*table, "id");
  ASSERT_EQ(id.length, 3u);
  EXPECT_EQ(id.value_at<std::int64_t>(2), 3);
  const ArrowArray& name = column(*table, "name");
  EXPECT_FALSE(name.is_null(0));
  EXPECT_TRUE(name.is_null(1));
  EXPECT_FALSE(name.is_null(2));
  EXPECT_EQ(column(*table, "name").bytes_at(2), "c");
  const ArrowArray& tags = column(*table, "tags");
  EXPECT_EQ(tags.offsets, (std::vector<std::uint64_t>{0, 1, 1, 3}));
  EXPECT_EQ(tags.children[0].value_at<std::int64_t>(2), 3);
}

// Even with no rows, every field still yields a named column of length 0.
TEST(ArrowIpcFile, ReadsColumnsWithoutRows) {
  const auto table = read(arrow_fixture("no_rows.arrow"));
  ASSERT_TRUE(table.ok()) << table.error().text();
  ASSERT_EQ(table->columns.size(), 2u);
  EXPECT_EQ(table->columns[1].name, "name");
  EXPECT_EQ(table->columns[1].array.length, 0u);
}

// The buffers of types that are read but not converted must still be consumed; otherwise the
// column "after" would take their buffers as its own values and validity.
TEST(ArrowIpcFile, ReadsTypesItDoesNotConvertSoThatLaterColumnsAreFound) {
  const auto table = read(arrow_fixture("unconverted.arrow"));
  ASSERT_TRUE(table.ok()) << table.error().text();
  EXPECT_EQ(arrow_type_name(*column(*table, "time64").type), "Time64(Microsecond)");
  EXPECT_EQ(arrow_type_name(*column(*table, "timestamp").type), "Timestamp(Microsecond)");
  EXPECT_EQ(column(*table, "date32").value_at<std::int32_t>(0), 1);
  EXPECT_EQ(column(*table, "after").value_at<std::int64_t>(0), 7);
  EXPECT_TRUE(column(*table, "after").is_null(1));
}

TEST(ArrowIpcFile, ReadsNestedLists) {
  const auto table = read(arrow_fixture("lists.arrow"));
  ASSERT_TRUE(table.ok()) << table.error().text();
  const ArrowArray& nested = column(*table, "nested");
  EXPECT_EQ(arrow_type_name(*nested.type), "List(List(Int64))");
  EXPECT_EQ(nested.children[0].offsets, (std::vector<std::uint64_t>{0, 1, 3}));
  const ArrowArray& fixed = column(*table, "fixed");
  EXPECT_EQ(fixed.items_at(1).begin, 2u);
  EXPECT_EQ(fixed.children[0].value_at<std::int64_t>(3), 4);
}

// Writers before the continuation word framed a message with its length alone; the same
// message moved four bytes forward into that framing reads alike.
TEST(ArrowIpcFile, ReadsMessagesWithoutTheContinuationWord) {
  const std::string file = arrow_fixture("two_batches.arrow");
  const std::string continuation = hex_bytes("ff ff ff ff");
  // The first continuation word frames the schema message, so the search from four bytes past it
  // finds the first message after the schema.
  const std::size_t batch = file.find(continuation, find(file, continuation) + 4);
  std::uint32_t length = 0;
  std::memcpy(&length, file.data() + batch + 4, sizeof length);
  // Writes the 4-byte length and then the metadata at the place where the continuation word stood,
  // with no word in front of them.
  const std::string old_framing = velmoran::testing::overwritten(
      file, batch, file.substr(batch + 4, 4) + file.substr(batch + 8, length));
  const auto plain = read(file);
  const auto old = read(old_framing);
  ASSERT_TRUE(old.ok()) << old.error().text();
  EXPECT_EQ(old->columns[0].array, plain->columns[0].array);
}

// The whole text is compared, so the type's name is part of what the test checks.
TEST(ArrowIpcFile, NamesATypeItDoesNotRead) {
  const auto table = read(arrow_fixture("float16.arrow"));
  ASSERT_FALSE(table.ok());
  EXPECT_EQ(table.error().text(), "unsupported column type Float16");
}

// Each case is one good fixture with one mutation; the reader must refuse it with the reason.
struct Corruption {
  // Labels the case in the failure output.
  const char* name;
  std::string file;
  // A substring that the error text must contain.
  const char* reason;
};

std::vector<Corruption> corruptions() {
  const std::string plain = arrow_fixture("scalars_plain.arrow");
  const std::string lz4 = arrow_fixture("scalars_lz4.arrow");
  const std::string zstd = arrow_fixture("scalars_zstd.arrow");
  // Each compressed buffer begins with an 8-byte announced length followed by its frame, so the
  // frame's offset minus 8 is the place of that length.
  const std::size_t lz4_frame = find(lz4, hex_bytes("04 22 4d 18"));  // the first frame magic
  const std::size_t zstd_frame = find(zstd, hex_bytes("28 b5 2f fd"));
  // The text column's data, 432 bytes, the most of any buffer: one byte more is within the
  // padding its column may announce, so the frame itself must tell.
  const std::size_t lz4_text = find(lz4, hex_bytes("b0010000 00000000  04 22 4d 18"));
  // The record batch's compression: its vtable (6 bytes, a table of 8, the codec at 7), then
  // the table: the offset back to the vtable, padding, the codec zstd (1).
  const std::size_t zstd_codec = find(zstd, hex_bytes("0600 0800 0700  06000000 000000 01")) + 13;
  // The utf8 column ['abc', null, '日本'] has the offsets 0, 3, 3, 9.
  const std::size_t utf8_offsets = find(plain, hex_bytes("00000000 03000000 03000000 09000000"));
  // The first field node: the boolean column, 3 elements, 1 null.
  const std::size_t first_node = find(plain, hex_bytes("03000000 00000000 01000000 00000000"));
  // The file ends with a 4-byte footer length and the 6-byte magic, so size minus 10 is the footer
  // length and size minus 14 is the footer's last byte. In the utf8 offsets, plus 8 is offset 2
  // and plus 12 is offset 3. In the first node, plus 8 is its null count; the bitmap {1, 0, 1}
  // holds 1 null, so a count of 2 contradicts it. The codec byte sits 13 bytes in: the 6-byte
  // vtable, the 4-byte offset back to it and 3 bytes of padding.
  std::vector<Corruption> cases = {
      {"bad leading magic", flip_byte(plain, 0),
       "the data does not start with the Arrow file magic"},
      {"bad trailing magic", flip_byte(plain, plain.size() - 1),
       "the data does not end with the Arrow file magic"},
      {"truncated footer", truncated(plain, plain.size() - 20),
       "does not end with the Arrow file magic"},
      {"footer length past the file", patched_le(plain, plain.size() - 10, 4, 1u << 30),
       "the footer length"},
      {"footer not a flatbuffer", flip_byte(plain, plain.size() - 14, 0x80), "footer"},
      {"flipped compressed byte (LZ4)", flip_byte(lz4, lz4_frame + 12), "LZ4 frame"},
      {"flipped compressed byte (zstd)", flip_byte(zstd, zstd_frame + 10), "zstd"},
      {"prefix one byte long", patched_le(lz4, lz4_text, 8, 433), "the prefix announces 433"},
      {"prefix one byte short", patched_le(zstd, zstd_frame - 8, 8, 63),
       "decompresses to more than the announced 63 bytes"},
      {"prefix of many gigabytes", patched_le(zstd, zstd_frame - 8, 8, std::uint64_t{8} << 30),
       "uncompressed bytes, more than"},
      {"codec of another number", patched_le(zstd, zstd_codec, 1, 2),
       "record batch 0: the buffers are compressed with codec number 2, neither LZ4 frame (0) "
       "nor zstd (1)"},
      {"negative prefix", patched_le(lz4, lz4_frame - 8, 8, static_cast<std::uint64_t>(-2)),
       "announces -2 bytes"},
      {"offset past its buffer", patched_le(plain, utf8_offsets + 12, 4, 200),
       "offset 3 of column utf8 is 200"},
      {"offsets descending", patched_le(plain, utf8_offsets + 8, 4, 1),
       "offset 2 of column utf8 is 1, outside 3 to 16"},
      {"node longer than its batch", patched_le(plain, first_node, 8, 4),
       "column boolean has 4 elements, its record batch 3"},
      {"node of many elements", patched_le(plain, first_node, 8, std::uint64_t{1} << 40),
       "more than its batch can hold"},
      {"more nulls than elements", patched_le(plain, first_node + 8, 8, 4),
       "counts 4 nulls in 3 elements"},
      {"null count against the bitmap", patched_le(plain, first_node + 8, 8, 2),
       "counts 2 nulls, its validity bitmap 1"},
  };
  return cases;
}

// Only a substring of the reason is required, so one case can match reasons that differ only in
// their context.
TEST(ArrowIpcFile, RefusesCorruptFilesWithTheReason) {
  for (const Corruption& corruption : corruptions()) {
    const auto table = read(corruption.file);
    ASSERT_FALSE(table.ok()) << corruption.name;
    EXPECT_THAT(table.error().text(), HasSubstr(corruption.reason)) << corruption.name;
  }
}

// The value of keep runs from 0 up to one byte short of the whole file; each prefix must be
// refused, and the loop must finish without a crash.
TEST(ArrowIpcFile, ReadsEveryPrefixOfAFileWithoutFault) {
  const std::string file = arrow_fixture("two_batches.arrow");
  for (std::size_t keep = 0; keep < file.size(); ++keep) {
    EXPECT_FALSE(read(truncated(file, keep)).ok()) << keep;
  }
}

}  // namespace
}  // namespace velmoran
