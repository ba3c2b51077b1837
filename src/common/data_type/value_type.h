// The type of a result column as the server declares it: 38 kinds. Their order differs from
// the value kinds (DateTime stands before Date) and the unsigned kinds are spelled Uint64,
// Uint32 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace velmoran {

// The kinds, in the order of their variant indexes on the wire (value_type_kinds.def).
enum class ValueTypeKind : std::uint8_t {
#define VELMORAN_VALUE_TYPE_KIND(name, serialized_name) name,
#include "common/data_type/value_type_kinds.def"
#undef VELMORAN_VALUE_TYPE_KIND
};

inline constexpr std::size_t kValueTypeKindCount = 0
#define VELMORAN_VALUE_TYPE_KIND(name, serialized_name) +1
#include "common/data_type/value_type_kinds.def"
#undef VELMORAN_VALUE_TYPE_KIND
    ;
static_assert(kValueTypeKindCount == 38, "the wire format of ValueType has 38 variants");

// The kind's name, e.g. "Uint64", "PathWithProperty".
std::string_view value_type_kind_name(ValueTypeKind kind);
// The serialized name: the kind's name in lower case, e.g. "pathwithproperty".
std::string_view value_type_serialized_name(ValueTypeKind kind);
// The serialized names of all kinds, in kind order.
std::span<const std::string_view, kValueTypeKindCount> value_type_serialized_names();
// The kind of a serialized name (exact, lower case).
std::optional<ValueTypeKind> value_type_kind_from_serialized_name(std::string_view name);

// A value type with its payload. Copyable; the element type of a vector is owned.
class ValueType {
 public:
  // A kind without payload; a Vector made this way has no element type until one is set, so
  // use the named constructors for the three kinds with payload.
  ValueType(ValueTypeKind kind = ValueTypeKind::Empty) : kind_(kind) {}
  static ValueType vector(ValueType element);
  static ValueType big_decimal(std::uint8_t first, std::int8_t second);
  static ValueType geometry(std::uint16_t number);

  ValueType(const ValueType& other);
  ValueType& operator=(const ValueType& other);
  ValueType(ValueType&&) noexcept = default;
  ValueType& operator=(ValueType&&) noexcept = default;
  ~ValueType() = default;

  ValueTypeKind kind() const { return kind_; }
  // The element type of a Vector; null for other kinds.
  const ValueType* element() const { return element_.get(); }
  // The numbers of BigDecimal (first, second) and Geometry (geometry_number); 0 otherwise.
  std::uint8_t big_decimal_first() const { return big_decimal_first_; }
  std::int8_t big_decimal_second() const { return big_decimal_second_; }
  std::uint16_t geometry_number() const { return geometry_number_; }

  friend bool operator==(const ValueType& a, const ValueType& b);

 private:
  ValueTypeKind kind_;
  std::unique_ptr<ValueType> element_;
  std::uint8_t big_decimal_first_ = 0;
  std::int8_t big_decimal_second_ = 0;
  std::uint16_t geometry_number_ = 0;
};

}  // namespace velmoran
