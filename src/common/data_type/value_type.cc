/*
 * Maps each ValueTypeKind to its name and serialized name, and builds, copies and compares
 * ValueType values. Both name tables are built from the same X-macro list as the enum, so a table
 * index is the kind's numeric value. The named constructors start from the payload-free kind
 * constructor and fill only the payload their kind carries. The copy constructor clones the owned
 * element chain, copy assignment reuses it through a move, and equality compares kind, numbers and
 * element chain.
 */
#include "common/data_type/value_type.h"

#include <array>
#include <utility>

namespace velmoran {
namespace {

// Stringizing the first macro argument of each entry gives the kind names in enum order, so
// kKindNames[i] names the kind whose value is i.
constexpr std::array<std::string_view, kValueTypeKindCount> kKindNames = {
#define VELMORAN_VALUE_TYPE_KIND(name, serialized_name) #name,
#include "common/data_type/value_type_kinds.def"
#undef VELMORAN_VALUE_TYPE_KIND
};

// Built from the same list with the second macro argument, so it is indexed exactly like
// kKindNames.
constexpr std::array<std::string_view, kValueTypeKindCount> kSerializedNames = {
#define VELMORAN_VALUE_TYPE_KIND(name, serialized_name) serialized_name,
#include "common/data_type/value_type_kinds.def"
#undef VELMORAN_VALUE_TYPE_KIND
};

}  // namespace

std::string_view value_type_kind_name(ValueTypeKind kind) {
  // Unchecked indexing: kind must be a listed enumerator, whose value lies in 0 to
  // kValueTypeKindCount - 1.
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::string_view value_type_serialized_name(ValueTypeKind kind) {
  return kSerializedNames[static_cast<std::size_t>(kind)];
}

std::span<const std::string_view, kValueTypeKindCount> value_type_serialized_names() {
  return kSerializedNames;
}

std::optional<ValueTypeKind> value_type_kind_from_serialized_name(std::string_view name) {
  // A linear scan over all 38 names. The first exact, case-sensitive match gives its index as the
  // kind, and a name matching none, an upper-case spelling included, yields nullopt.
  for (std::size_t i = 0; i < kSerializedNames.size(); ++i) {
    if (kSerializedNames[i] == name) return static_cast<ValueTypeKind>(i);
  }
  return std::nullopt;
}

ValueType ValueType::vector(ValueType element) {
  ValueType type(ValueTypeKind::Vector);
  // The element is moved into a new heap node, so a vector of vectors owns its whole chain of
  // element types.
  type.element_ = std::make_unique<ValueType>(std::move(element));
  return type;
}

ValueType ValueType::big_decimal(std::uint8_t first, std::int8_t second) {
  ValueType type(ValueTypeKind::BigDecimal);
  type.big_decimal_first_ = first;
  type.big_decimal_second_ = second;
  return type;
}

ValueType ValueType::geometry(std::uint16_t number) {
  ValueType type(ValueTypeKind::Geometry);
  type.geometry_number_ = number;
  return type;
}

ValueType::ValueType(const ValueType& other)
    : kind_(other.kind_),
      element_(other.element_ ? std::make_unique<ValueType>(*other.element_) : nullptr),
      big_decimal_first_(other.big_decimal_first_),
      big_decimal_second_(other.big_decimal_second_),
      geometry_number_(other.geometry_number_) {}

ValueType& ValueType::operator=(const ValueType& other) {
  // The copy constructor clones the element chain into a temporary, and the defaulted move
  // assignment takes it over and frees the old chain. The self check skips a needless clone.
  if (this != &other) *this = ValueType(other);
  return *this;
}

bool operator==(const ValueType& a, const ValueType& b) {
  if (a.kind_ != b.kind_ || a.big_decimal_first_ != b.big_decimal_first_ ||
      a.big_decimal_second_ != b.big_decimal_second_ || a.geometry_number_ != b.geometry_number_) {
    return false;
  }
  // If either side lacks an element type, they are equal only when both lack one. Otherwise the
  // comparison recurses, so two vectors match only when their element chains match to the bottom.
  if (!a.element_ || !b.element_) return a.element_ == b.element_;
  return *a.element_ == *b.element_;
}

}  // namespace velmoran
