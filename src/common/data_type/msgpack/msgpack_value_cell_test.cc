#include "common/data_type/msgpack/msgpack_value_cell.h"

#include <gtest/gtest.h>

#include <string>

#include "common/data_type/msgpack/msgpack_value.h"
#include "common/data_type/value_cell.h"
#include "common/text/row_text_bound.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::hex_bytes;

constexpr const char* kDeclined = nullptr;

// What the direct read shows, checked against the full decode of the same bytes: where it
// shows a text, the full decode shows the same and stops at the same byte; where it declines,
// it has read nothing.
std::string direct_cell(const std::string& bytes, bool* declined) {
  const SchemaLabels labels;
  MsgpackInput direct(bytes);
  std::string text = "<";
  *declined = !append_scalar_value_cell(direct, text);
  MsgpackInput full(bytes);
  const MpResult<Value> value = deserialize_value_mp(full);
  if (*declined) {
    EXPECT_EQ(direct.position(), 0u);
    EXPECT_EQ(text, "<");
    return {};
  }
  EXPECT_TRUE(value.ok());
  if (!value.ok()) return {};
  EXPECT_EQ(text, std::string(1, '<').append(value_cell_text(*value, labels)));
  EXPECT_EQ(direct.position(), full.position());
  return text.substr(1);
}

TEST(MsgpackValueCell, ShowsTheScalarKindsAsTheFullDecodeDoes) {
  const struct {
    const char* hex;
    const char* cell;
  } cases[] = {
      // every scalar kind by name
      {R"(81 a4 "None" c0)", "null"},
      {R"(81 a4 "Byte" cc ff)", "255"},
      {R"(81 a7 "Boolean" c3)", "true"},
      {R"(81 a7 "Boolean" c2)", "false"},
      {R"(81 a5 "Int64" d3 ff ff ff ff ff ff ff fe)", "-2"},
      {R"(81 a5 "Int32" d0 80)", "-128"},
      {R"(81 a6 "UInt64" cf ff ff ff ff ff ff ff ff)", "18446744073709551615"},
      {R"(81 a6 "UInt32" ce ff ff ff ff)", "4294967295"},
      {R"(81 a5 "Float" ca 3f c0 00 00)", "1.5"},
      {R"(81 a5 "Float" cb 3f b9 99 99 99 99 99 9a)", "0.1"},  // a float64 rounded
      {R"(81 a6 "Double" cb 3f b9 99 99 99 99 99 9a)", "0.1"},
      {R"(81 a6 "Double" 07)", "7"},  // an integer for a float
      {R"(81 a6 "String" a2 "ab")", "ab"},
      {R"(81 a6 "String" a4 "n" c3 a9 "e")",
       "n\xc3\xa9"
       "e"},                                   // multi-byte UTF-8
      {R"(81 a6 "String" c4 02 "hi")", "hi"},  // a bin of UTF-8 text
      {R"(81 a6 "String" d9 00)", ""},
      {R"(81 a4 "Text" da 00 01 "x")", "x"},
      {R"(81 a9 "Timestamp" d3 00 05 9b 08 c2 09 82 40)", "2020-01-01 00:00:01.000"},
      {R"(81 a4 "Date" d3 00 05 9b 08 c2 09 82 40)", "2020-01-01"},
      {R"(81 a4 "Time" d3 00 05 9b 08 c2 09 82 40)", "00:00:01"},
      {R"(81 a8 "DateTime" d3 00 05 9b 08 c2 09 82 40)", "2020-01-01T00:00:01.000+0000"},
      {R"(81 a9 "Timestamp" cf 7f ff ff ff ff ff ff ff)", "9223372036854775807"},
      // identifiers: index, bin, the sized str forms; the bare None
      {"81 03 2a", "42"},
      {"81 cc 03 2a", "42"},
      {"81 cd 00 14 00", "1970-01-01 00:00:00.000"},
      {R"(81 c4 05 "Int64" 2a)", "42"},
      {R"(81 db 00 00 00 05 "Int64" 2a)", "42"},
      {R"(a4 "None")", "null"},
      {R"(c4 04 "None")", "null"},
      {"00", "null"},
      // left to the full decode: other kinds, other forms, and every failure
      {R"(81 a6 "Vector" 91 81 a5 "Int32" 01)", kDeclined},
      {R"(81 a6 "Binary" 91 01)", kDeclined},
      {R"(de 00 01 a5 "Int64" 2a)", kDeclined},
      {R"(a5 "Int64")", kDeclined},
      {"01", kDeclined},
      {"81 25 00", kDeclined},                         // index out of range
      {"81 d0 03 2a", kDeclined},                      // a signed index
      {R"(81 a5 "int64" 2a)", kDeclined},              // unknown name
      {R"(81 a5 "Int32" ce 80 00 00 00)", kDeclined},  // out of range
      {R"(81 a5 "Int64" cb 3f f0 00 00 00 00 00 00)", kDeclined},
      {R"(81 a7 "Boolean" 01)", kDeclined},
      {R"(81 a4 "None" 00)", kDeclined},
      {R"(81 a6 "String" a2 c3 28)", kDeclined},  // not UTF-8
      {R"(81 a6 "String" 05)", kDeclined},
      {R"(81 a6 "String" a3 "ab")", kDeclined},  // cut short
      {R"(81 a5 "Int64" d3 00 00)", kDeclined},
      {R"(81 a5 "Int64")", kDeclined},
      {"81", kDeclined},
      {"", kDeclined},
  };
  for (const auto& c : cases) {
    bool declined = false;
    const std::string cell = direct_cell(hex_bytes(c.hex), &declined);
    if (c.cell == kDeclined) {
      EXPECT_TRUE(declined) << c.hex;
    } else {
      EXPECT_FALSE(declined) << c.hex;
      EXPECT_EQ(cell, c.cell) << c.hex;
    }
  }
}

TEST(MsgpackValueCell, AHeldBackMarkerLeavesTheValueToTheFullDecode) {
  const std::string bytes = hex_bytes("00");
  MsgpackInput input(bytes);
  input.put_back(*input.take_marker());
  std::string text;
  EXPECT_FALSE(append_scalar_value_cell(input, text));
  EXPECT_TRUE(input.holds_marker());
}

// A text read in place is cut where the cell's text passes the cap, as the full decode's cell
// text is, and the read still ends after the whole value.
TEST(MsgpackValueCell, ATextIsCutPastTheCellTextCap) {
  const std::size_t length = std::size_t{128} << 10;
  const std::string bytes =
      hex_bytes(R"(81 a6 "String" db 00 02 00 00)") + std::string(length, 's');
  MsgpackInput input(bytes);
  std::string text;
  text.reserve(kCellTextCap + kCellTextStopSlack);
  text.resize(kCellTextCap - length / 2, 'x');
  ASSERT_TRUE(append_scalar_value_cell(input, text));
  EXPECT_EQ(text.size(), kCellTextCap + 1);
  EXPECT_EQ(input.position(), bytes.size());
}

}  // namespace
}  // namespace velmoran
