#include "common/data_type/value_type.h"

#include <array>
#include <utility>

namespace velmoran {
namespace {

struct ValueTypeNames {
  std::string_view kind_name;
  std::string_view serialized_name;
};

constexpr std::array<ValueTypeNames, kValueTypeKindCount> kValueTypeNames = {{
    {"Empty", "empty"},
    {"Byte", "byte"},
    {"Int64", "int64"},
    {"BigInt", "bigint"},
    {"Int32", "int32"},
    {"Int16", "int16"},
    {"Int8", "int8"},
    {"Uint64", "uint64"},
    {"Uint32", "uint32"},
    {"Boolean", "boolean"},
    {"Float", "float"},
    {"Double", "double"},
    {"String", "string"},
    {"Vector", "vector"},
    {"Text", "text"},
    {"VertexKey", "vertexkey"},
    {"EdgeKey", "edgekey"},
    {"Vertex", "vertex"},
    {"Edge", "edge"},
    {"Path", "path"},
    {"PathWithProperty", "pathwithproperty"},
    {"Uuid", "uuid"},
    {"Blob", "blob"},
    {"Timestamp", "timestamp"},
    {"DateTime", "datetime"},
    {"Date", "date"},
    {"Time", "time"},
    {"Json", "json"},
    {"BigDecimal", "bigdecimal"},
    {"Geometry", "geometry"},
    {"Binary", "binary"},
    {"ArrayF32", "arrayf32"},
    {"ArrayInt32", "arrayint32"},
    {"ArrayInt64", "arrayint64"},
    {"ArrayString", "arraystring"},
    {"DataSet", "dataset"},
    {"ArrayEdgeKey", "arrayedgekey"},
    {"Schema", "schema"},
}};

}  // namespace

std::string_view value_type_kind_name(ValueTypeKind kind) {
  return kValueTypeNames[static_cast<std::size_t>(kind)].kind_name;
}

std::string_view value_type_serialized_name(ValueTypeKind kind) {
  return kValueTypeNames[static_cast<std::size_t>(kind)].serialized_name;
}

std::optional<ValueTypeKind> value_type_kind_from_serialized_name(std::string_view name) {
  for (std::size_t i = 0; i < kValueTypeNames.size(); ++i) {
    if (kValueTypeNames[i].serialized_name == name) return static_cast<ValueTypeKind>(i);
  }
  return std::nullopt;
}

ValueType ValueType::vector(ValueType element) {
  ValueType type(ValueTypeKind::Vector);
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
  if (this != &other) *this = ValueType(other);
  return *this;
}

bool operator==(const ValueType& a, const ValueType& b) {
  if (a.kind_ != b.kind_ || a.big_decimal_first_ != b.big_decimal_first_ ||
      a.big_decimal_second_ != b.big_decimal_second_ || a.geometry_number_ != b.geometry_number_) {
    return false;
  }
  if (!a.element_ || !b.element_) return a.element_ == b.element_;
  return *a.element_ == *b.element_;
}

}  // namespace velmoran
