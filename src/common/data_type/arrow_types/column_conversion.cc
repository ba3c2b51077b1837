#include "common/data_type/arrow_types/column_conversion.h"

#include <utility>

#include "common/data_type/arrow_types/element_conversion.h"
#include "common/data_type/arrow_types/list_conversion.h"
#include "common/data_type/arrow_types/struct_conversion.h"

namespace velmoran {
namespace {

using Id = ArrowTypeId;

template <typename Convert>
Result<std::vector<Value>> each_row(const ArrowArray& column, Convert convert) {
  std::vector<Value> values;
  values.reserve(column.length);
  for (std::size_t row = 0; row < column.length; ++row) {
    if (column.is_null(row)) {
      values.emplace_back();
      continue;
    }
    TRY_ASSIGN(Value value, convert(row));
    values.push_back(std::move(value));
  }
  return values;
}

template <typename Make>
Result<std::vector<Value>> each_plain(const ArrowArray& column, Make make) {
  return each_row(column, [&](std::size_t row) { return Result<Value>(make(row)); });
}

}  // namespace

Result<std::vector<Value>> series_to_values(const ArrowArray& column, const ValueType& hint) {
  const ArrowArray& c = column;
  switch (column.type.id) {
    case Id::Boolean:
      return each_plain(c, [&](std::size_t r) { return Value::make<ValueKind::Boolean>(c.bool_at(r)); });
    case Id::UInt8:
      return each_plain(c, [&](std::size_t r) { return Value::make<ValueKind::Byte>(c.value_at<std::uint8_t>(r)); });
    case Id::UInt16:
      return each_plain(c, [&](std::size_t r) {
        return Value::make<ValueKind::UInt32>(std::uint32_t{c.value_at<std::uint16_t>(r)});
      });
    case Id::UInt32:
      return each_plain(c, [&](std::size_t r) { return Value::make<ValueKind::UInt32>(c.value_at<std::uint32_t>(r)); });
    case Id::UInt64:
      return each_row(c, [&](std::size_t r) { return u64_to_value(c.value_at<std::uint64_t>(r), hint); });
    case Id::Int32:
      return each_plain(c, [&](std::size_t r) { return Value::make<ValueKind::Int32>(c.value_at<std::int32_t>(r)); });
    case Id::Int64:
      return each_plain(c, [&](std::size_t r) { return i64_any_value(c.value_at<std::int64_t>(r), hint); });
    case Id::Float32:
      return each_plain(c, [&](std::size_t r) { return Value::make<ValueKind::Float>(c.value_at<float>(r)); });
    case Id::Float64:
      return each_plain(c, [&](std::size_t r) { return f64_any_value(c.value_at<double>(r), hint); });
    case Id::Decimal128:
      return each_plain(c, [&](std::size_t r) { return decimal_to_value(c, r); });
    case Id::Utf8:
    case Id::LargeUtf8:
    case Id::Utf8View:
      return each_row(c, [&](std::size_t r) { return string_to_value(c.bytes_at(r), hint); });
    case Id::Binary:
    case Id::LargeBinary:
    case Id::BinaryView:
      return each_row(c, [&](std::size_t r) { return binary_to_value(c.bytes_at(r), hint); });
    case Id::List:
    case Id::LargeList:
      return each_row(c, [&](std::size_t r) { return list_to_value(c, r, hint); });
    case Id::Null:
      return std::vector<Value>(c.length);
    case Id::Struct:
      return each_row(c, [&](std::size_t r) { return extract_struct_column(c, r, hint); });
    default:
      return fail(type_not_supported(c.type));
  }
}

}  // namespace velmoran
