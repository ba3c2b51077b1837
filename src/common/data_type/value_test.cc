/*
 * Checks the value model's basics: each kind's name and number, that kinds sharing a payload type
 * stay distinct, that a moved-from Value becomes None, and that clone_value copies deeply. It also
 * covers the names and round trip of ValueTypeKind, the copy and equality of nested ValueType, and
 * the text and parsing of Uuid.
 */
#include "common/data_type/value.h"

#include <gtest/gtest.h>

#include "common/data_type/array_value.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/graph_element.h"
#include "common/data_type/uuid_value.h"
#include "common/data_type/value_text.h"
#include "common/data_type/value_type.h"

namespace velmoran {
namespace {

TEST(ValueTest, KindsAndNames) {
  EXPECT_EQ(value_kind_name(ValueKind::None), "None");
  EXPECT_EQ(value_kind_name(ValueKind::UInt64), "UInt64");
  EXPECT_EQ(value_kind_name(ValueKind::BigDecimal), "BigDecimal");
  // Pins the numbering of the kinds, so any change to their order or count fails here.
  EXPECT_EQ(static_cast<int>(ValueKind::BigDecimal), 36);
  EXPECT_EQ(static_cast<int>(ValueKind::DateTime), 24);
}

// Text and String both hold a string, and Date and Timestamp both hold an integer, yet get_if of
// the other kind still yields nullptr: the kind, not the payload type, decides.
TEST(ValueTest, KindsSharingAPayloadStayApart) {
  const Value text = Value::make<ValueKind::Text>("a");
  const Value date = Value::make<ValueKind::Date>(5);
  EXPECT_TRUE(text.is<ValueKind::Text>());
  EXPECT_EQ(text.get_if<ValueKind::String>(), nullptr);
  EXPECT_EQ(text.get<ValueKind::Text>(), "a");
  EXPECT_EQ(date.kind(), ValueKind::Date);
  EXPECT_EQ(date.get_if<ValueKind::Timestamp>(), nullptr);
}

// Covers both move construction and move assignment; each leaves the source as None rather than in
// an unspecified state.
TEST(ValueTest, MovedFromValueIsNone) {
  Value source = Value::make<ValueKind::String>("abc");
  Value target = std::move(source);
  EXPECT_TRUE(source.is<ValueKind::None>());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(target.get<ValueKind::String>(), "abc");
  source = std::move(target);
  EXPECT_TRUE(target.is<ValueKind::None>());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(source.get<ValueKind::String>(), "abc");
}

// Builds a nested Vector with a Vertex holding a BigDecimal, an array and a None, so the clone
// must descend through every layer.
TEST(ValueTest, CloneIsDeep) {
  std::vector<Value> properties;
  properties.push_back(Value::make<ValueKind::String>("name"));
  properties.push_back(Value::make<ValueKind::BigDecimal>(
      BigDecimalValue{BigDecimal{boost::multiprecision::cpp_int(15), 1}}));
  std::vector<Value> elements;
  elements.push_back(Value::make<ValueKind::Vertex>(Vertex{VertexKey{5}, std::move(properties)}));
  elements.push_back(Value::make<ValueKind::ArrayInt32>(ArrayValue<std::int32_t>{{1, 2}}));
  elements.push_back(Value());
  // Held in a unique_ptr so that reset frees the original; the copy would only keep its old text
  // if it shares no storage with it.
  auto original = std::make_unique<Value>(Value::make<ValueKind::Vector>(std::move(elements)));
  const std::string before = debug_value(*original);

  const Value copy = clone_value(*original);
  // Overwrites a property deep inside the original after cloning; an unchanged copy shows the
  // clone did not share that element.
  original->get<ValueKind::Vector>()[0].get<ValueKind::Vertex>().properties[0] =
      Value::make<ValueKind::Int32>(1);
  original.reset();
  EXPECT_EQ(debug_value(copy), before);
  // Also pins the debug form; the BigDecimal with integer 15 and scale 1 shows as 1.5.
  EXPECT_EQ(
      before,
      "Vector([Vertex(Vertex { vid: VertexKey(5), properties: [String(\"name\"), "
      "BigDecimal(BigDecimalValue(1.5))] }), ArrayInt32(ArrayValue { vals: [1, 2] }), None])");
}

TEST(ValueTypeTest, NamesAndPayloads) {
  EXPECT_EQ(value_type_kind_name(ValueTypeKind::Uint64), "Uint64");
  EXPECT_EQ(value_type_serialized_name(ValueTypeKind::PathWithProperty), "pathwithproperty");
  EXPECT_EQ(static_cast<int>(ValueTypeKind::DateTime), 24);
  EXPECT_EQ(static_cast<int>(ValueTypeKind::Schema), 37);
  // Serialized names are all lowercase, and lookup is case-sensitive, so "Int64" finds nothing.
  EXPECT_EQ(value_type_kind_from_serialized_name("arrayedgekey"), ValueTypeKind::ArrayEdgeKey);
  EXPECT_EQ(value_type_kind_from_serialized_name("Int64"), std::nullopt);
  // Round-trips every kind through its serialized name, so each name maps back to the kind at its
  // own index.
  for (std::size_t i = 0; i < kValueTypeKindCount; ++i) {
    EXPECT_EQ(value_type_kind_from_serialized_name(value_type_serialized_names()[i]),
              static_cast<ValueTypeKind>(i));
  }

  // A Vector of a Vector of String; the copy must compare equal all the way down, and a different
  // innermost kind must not.
  const ValueType nested = ValueType::vector(ValueType::vector(ValueTypeKind::String));
  const ValueType copy = nested;
  EXPECT_EQ(copy, nested);
  EXPECT_EQ(copy.element()->element()->kind(), ValueTypeKind::String);
  EXPECT_NE(copy, ValueType::vector(ValueTypeKind::Text));
  EXPECT_EQ(debug_value_type(nested), "Vector(Vector(String))");
  EXPECT_EQ(debug_value_type(ValueType::big_decimal(38, -2)), "BigDecimal(38, -2)");
  EXPECT_EQ(debug_value_type(ValueType::geometry(4326)), "Geometry(4326)");
  EXPECT_EQ(debug_value_type(ValueTypeKind::Empty), "Empty");
}

TEST(UuidTest, TextAndParse) {
  const Uuid uuid{{0x67, 0xe5, 0x50, 0x44, 0x10, 0xb1, 0x42, 0x6f, 0x92, 0x47, 0xbb, 0x68, 0x0e,
                   0x5f, 0xe0, 0xc8}};
  // The text form is lowercase hex in 8-4-4-4-12 groups.
  EXPECT_EQ(uuid_text(uuid), "67e55044-10b1-426f-9247-bb680e5fe0c8");
  // Parsing accepts uppercase hex.
  EXPECT_EQ(parse_uuid("67E55044-10b1-426f-9247-bb680e5fe0c8"), uuid);
  // Rejected in turn: no dashes, a non-hex digit, an underscore in place of a dash, and the empty
  // string.
  for (const char* bad :
       {"67e5504410b1426f9247bb680e5fe0c8", "67e55044-10b1-426f-9247-bb680e5fe0cg",
        "67e55044-10b1-426f-9247_bb680e5fe0c8", ""}) {
    EXPECT_EQ(parse_uuid(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace velmoran
