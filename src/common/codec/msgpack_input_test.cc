/*
 * Tests the MessagePack cursor and the error texts. Each test builds its bytes from hex with
 * hex_bytes, drives a fresh MsgpackInput, and checks either the values it hands out or the exact
 * error kind and fields of a failure. The skip and nesting tests also reach skip_value and
 * read_text through msgpack_text.h.
 */
#include "common/codec/msgpack_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/codec/msgpack_text.h"
#include "support/bytes_test_util.h"

namespace velmoran {
namespace {

using ::velmoran::testing::hex_bytes;

// The cases sit at the edges of the ranges, including 0xcf and 0xd0, which are neighbours but
// belong to Unsigned and Signed.
TEST(MsgpackInput, MarkerClassesKeepTheClassWhateverTheValue) {
  const struct {
    std::uint8_t byte;
    MarkerClass kind;
  } cases[] = {
      {0x00, MarkerClass::Unsigned}, {0x7f, MarkerClass::Unsigned}, {0xcf, MarkerClass::Unsigned},
      {0xd0, MarkerClass::Signed},   {0xe0, MarkerClass::Signed},   {0xff, MarkerClass::Signed},
      {0x80, MarkerClass::Map},      {0xdf, MarkerClass::Map},      {0x9f, MarkerClass::Array},
      {0xdc, MarkerClass::Array},    {0xa0, MarkerClass::Str},      {0xdb, MarkerClass::Str},
      {0xc4, MarkerClass::Bin},      {0xc7, MarkerClass::Ext},      {0xd8, MarkerClass::Ext},
      {0xca, MarkerClass::Float32},  {0xcb, MarkerClass::Float64},  {0xc0, MarkerClass::Nil},
      {0xc2, MarkerClass::False},    {0xc3, MarkerClass::True},     {0xc1, MarkerClass::Reserved},
  };
  for (const auto& c : cases) EXPECT_EQ(Marker{c.byte}.kind(), c.kind) << int{c.byte};
}

// After put_back the same 0x01 comes back before 0x02; the third take finds no byte and sets
// at_marker, which tells an end at a marker apart from one inside a payload.
TEST(MsgpackInput, HeldBackMarkerIsTakenBeforeTheNextByte) {
  const std::string bytes = hex_bytes("01 02");
  MsgpackInput input(bytes);
  const Marker first = *input.take_marker();
  input.put_back(first);
  EXPECT_EQ(input.take_marker()->byte, 0x01);
  EXPECT_EQ(input.take_marker()->byte, 0x02);
  const auto end = input.take_marker();
  ASSERT_FALSE(end.ok());
  EXPECT_EQ(end.error().kind, MessagePackErrorKind::EndOfInput);
  EXPECT_TRUE(end.error().at_marker);
}

// da announces a str of 3 bytes (00 03) but only two follow, so the payload read fails with
// at_marker false; cd 01 is a uint16 holding one of its two bytes.
TEST(MsgpackInput, LengthsAndPayloadsAreCheckedAgainstTheEnd) {
  const std::string bytes = hex_bytes("da 00 03 61 62");
  MsgpackInput input(bytes);
  const Marker marker = *input.take_marker();
  const auto payload = input.read_str_or_bin(marker);
  ASSERT_FALSE(payload.ok());
  EXPECT_EQ(payload.error().kind, MessagePackErrorKind::EndOfInput);
  EXPECT_FALSE(payload.error().at_marker);

  const std::string cut = hex_bytes("cd 01");
  MsgpackInput short_input(cut);
  ASSERT_TRUE(short_input.take_marker().ok());
  EXPECT_FALSE(short_input.read_big_endian(2).ok());
}

// The peek of the fast paths reads every length prefix as the failing reader does, and gives
// nothing where that reader fails or the marker has no length.
TEST(MsgpackInput, LengthOfAgreesWithTheReaderOnEveryMarker) {
  // Every byte value is tried with 0 to 4 tail bytes after it, so prefixes cut inside their width
  // bytes are checked as well as complete ones; peeked being above zero shows some cases got past
  // the early continue.
  const std::string tail = hex_bytes("01 02 03 04");
  std::size_t peeked = 0;
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t kept = 0; kept <= tail.size(); ++kept) {
      std::string head(1, static_cast<char>(byte));
      head.append(tail, 0, kept);
      SCOPED_TRACE(::testing::PrintToString(head));
      const std::optional<LengthPrefix> prefix = MsgpackInput::length_of(head);
      if (!length_form(static_cast<std::uint8_t>(byte))) {
        EXPECT_FALSE(prefix.has_value());
        continue;
      }
      MsgpackInput input(head);
      const MpResult<std::uint32_t> length = input.read_length(*input.take_marker());
      ASSERT_EQ(prefix.has_value(), length.ok());
      if (!prefix) continue;
      ++peeked;
      EXPECT_EQ(prefix->marker.byte, byte);
      EXPECT_EQ(prefix->length, *length);
      EXPECT_EQ(prefix->size, input.position());
    }
  }
  EXPECT_GT(peeked, 0u);
}

// The view's data pointer equals the buffer address one past the a2 marker, showing read_text
// returns a view into the input and not a copy.
TEST(MsgpackInput, StrPayloadIsAViewIntoTheBuffer) {
  const std::string bytes = hex_bytes("a2 68 69");
  MsgpackInput input(bytes);
  const auto text = read_text(input);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "hi");
  EXPECT_EQ(text->data(), bytes.data() + 1);
}

// A 10-byte document: the first claim is bounded by the 9 bytes left after the marker, the
// later ones by what the earlier claims left of the budget of 10 bytes.
TEST(MsgpackInput, ReservationsAreBoundedByTheBytesLeftAndShareOneBudget) {
  const std::string bytes(10, '\0');
  MsgpackInput input(bytes);
  ASSERT_TRUE(input.take_marker().ok());
  const struct {
    std::size_t wanted;
    std::size_t element_size;
    std::size_t claimed;
  } claims[] = {
      {1000, 1, 9},  // one element per byte left
      {1000, 1, 1},  // the budget's last byte
      {1000, 1, 0},  // the budget is spent
  };
  for (const auto& c : claims)
    EXPECT_EQ(input.claim_reservation(c.wanted, c.element_size), c.claimed);

  // A fresh input with all 10 bytes left: 3 elements of 4 bytes fit only 2, leaving 2 budget
  // bytes, which fit one element of 2 and then none of 4.
  MsgpackInput wide(bytes);
  EXPECT_EQ(wide.claim_reservation(3, 4), 2u);  // 8 of the 10 budget bytes
  EXPECT_EQ(wide.claim_reservation(3, 2), 1u);
  EXPECT_EQ(wide.claim_reservation(3, 4), 0u);
}

// 1023 arrays open at once are accepted; one more is refused.
TEST(MsgpackInput, NestingBudgetAllowsOneLessThanItsSize) {
  // Each 0x91 is a one-element array, so depth arrays nest around a final 0x00; after the accepted
  // case the budget is back at kNestingBudget, so every level entered was left.
  for (const std::size_t depth : {std::size_t{1023}, std::size_t{1024}}) {
    std::string bytes(depth, static_cast<char>(0x91));
    bytes.push_back(0x00);
    MsgpackInput input(bytes);
    const auto skipped = skip_value(input);
    if (depth == 1023) {
      EXPECT_TRUE(skipped.ok());
      EXPECT_EQ(input.budget(), MsgpackInput::kNestingBudget);
    } else {
      ASSERT_FALSE(skipped.ok());
      EXPECT_EQ(skipped.error().kind, MessagePackErrorKind::NestingTooDeep);
    }
  }
}

TEST(MsgpackInput, SkipReadsEveryKindAndRefusesTheReservedMarker) {
  // One document per kind, among them a str whose bytes are not UTF-8 (skipping does not check
  // them), fixext1 d4, ext8 c7 with length 2, and a map holding an array and an empty map;
  // remaining() of 0 shows each was skipped to its end.
  const char* const good[] = {
      "c0",
      "cb 3f f0 00 00 00 00 00 00",
      "a2 ff fe",
      "c4 01 00",
      "d4 01 02",
      "c7 02 05 aa bb",
      "82 01 92 02 03 a1 61 80",
      "de 00 01 c3 c2",
  };
  for (const char* hex : good) {
    const std::string bytes = hex_bytes(hex);
    MsgpackInput input(bytes);
    EXPECT_TRUE(skip_value(input).ok()) << hex;
    EXPECT_EQ(input.remaining(), 0u) << hex;
  }
  // The reserved 0xc1 as the second element of an array still fails with its own marker, so the
  // failure comes up through the array unchanged.
  const std::string reserved = hex_bytes("92 01 c1");
  MsgpackInput input(reserved);
  const auto skipped = skip_value(input);
  ASSERT_FALSE(skipped.ok());
  EXPECT_EQ(skipped.error(), MessagePackError::marker_mismatch(0xc1));
}

TEST(MsgpackErrorText, NamesEachKind) {
  EXPECT_EQ(message_pack_error_text(MessagePackError::end_of_input()), "unexpected end of input");
  EXPECT_EQ(message_pack_error_text(MessagePackError::marker_mismatch(0x0a)),
            "unexpected marker 0x0a");
  EXPECT_EQ(message_pack_error_text(MessagePackError::count_mismatch(2)), "invalid length 2");
  EXPECT_EQ(message_pack_error_text(MessagePackError::invalid_utf8()), "invalid UTF-8");
  EXPECT_EQ(message_pack_error_text(MessagePackError::nesting_too_deep()), "nesting too deep");
  // missing_field builds an Invalid error, so its text is the message made by missing_field_text.
  EXPECT_EQ(message_pack_error_text(MessagePackError::missing_field("rows")),
            "missing field `rows`");
}

}  // namespace
}  // namespace velmoran
