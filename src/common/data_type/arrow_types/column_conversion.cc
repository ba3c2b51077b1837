/*
 * Maps each Arrow type id to one capture-less converting function, chosen once per column.
 * SeriesValues stores that function with the column pointer and the hint, then applies it to one
 * row per call. series_to_values walks every row through the same path and stops at the first
 * failure.
 */
#include "common/data_type/arrow_types/column_conversion.h"

#include <utility>

#include "common/data_type/arrow_types/element_conversion.h"
#include "common/data_type/arrow_types/list_conversion.h"
#include "common/data_type/arrow_types/struct_conversion.h"

namespace velmoran {
namespace {

using Id = ArrowTypeId;
using Conversion = SeriesValues::ElementConversion;

// The conversion of the non-null elements of a column of type `id`; none for the types that
// are refused as a whole.
Conversion element_conversion(Id id) {
  using C = const ArrowArray&;
  using H = const ValueType&;
  using R = Result<Value>;
  // The lambdas capture nothing, so each converts to the plain ElementConversion pointer. An id
  // not listed, Int8 and Int16 among them, gives nullptr, which SeriesValues::of turns into
  // type_not_supported.
  switch (id) {
    case Id::Boolean:
      return
          [](C c, std::size_t r, H) -> R { return Value::make<ValueKind::Boolean>(c.bool_at(r)); };
    case Id::UInt8:
      return [](C c, std::size_t r, H) -> R {
        return Value::make<ValueKind::Byte>(c.value_at<std::uint8_t>(r));
      };
    case Id::UInt16:
      return [](C c, std::size_t r, H) -> R {
        // UInt16 widens to a UInt32 value, so 65535 stays 65535.
        return Value::make<ValueKind::UInt32>(std::uint32_t{c.value_at<std::uint16_t>(r)});
      };
    case Id::UInt32:
      return [](C c, std::size_t r, H) -> R {
        return Value::make<ValueKind::UInt32>(c.value_at<std::uint32_t>(r));
      };
    case Id::UInt64:
      return [](C c, std::size_t r, H hint) {
        return u64_to_value(c.value_at<std::uint64_t>(r), hint);
      };
    case Id::Int32:
      return [](C c, std::size_t r, H) -> R {
        return Value::make<ValueKind::Int32>(c.value_at<std::int32_t>(r));
      };
    case Id::Int64:
      return [](C c, std::size_t r, H hint) -> R {
        return i64_any_value(c.value_at<std::int64_t>(r), hint);
      };
    case Id::Float32:
      return [](C c, std::size_t r, H) -> R {
        return Value::make<ValueKind::Float>(c.value_at<float>(r));
      };
    case Id::Float64:
      return [](C c, std::size_t r, H hint) -> R {
        return f64_any_value(c.value_at<double>(r), hint);
      };
    case Id::Decimal128:
      return [](C c, std::size_t r, H) -> R { return decimal_to_value(c, r); };
    case Id::Utf8:
    case Id::LargeUtf8:
    case Id::Utf8View:
      return [](C c, std::size_t r, H hint) { return string_to_value(c.bytes_at(r), hint); };
    case Id::Binary:
    case Id::LargeBinary:
    case Id::BinaryView:
      return [](C c, std::size_t r, H hint) { return binary_to_value(c.bytes_at(r), hint); };
    case Id::List:
    case Id::LargeList:
      return [](C c, std::size_t r, H hint) { return list_to_value(c, r, hint); };
    case Id::Null:
      // at() returns None for null slots before calling this, so this case covers only slots a
      // Null column marks valid.
      return [](C, std::size_t, H) -> R { return Value(); };
    case Id::Struct:
      return [](C c, std::size_t r, H hint) { return extract_struct_column(c, r, hint); };
    default:
      return nullptr;
  }
}

}  // namespace

// The only failure here is the type check; element contents are not read until at().
Result<SeriesValues> SeriesValues::of(const ArrowArray& column, ValueType hint) {
  const Conversion convert = element_conversion(column.type->id);
  if (convert == nullptr) return fail(type_not_supported(*column.type));
  return SeriesValues(column, std::move(hint), convert);
}

Result<Value> SeriesValues::at(std::size_t row) const {
  // Checked first so that no conversion reads the buffer of a null slot.
  if (column_->is_null(row)) return Value();
  return convert_(*column_, row, hint_);
}

// Materializes the whole column, unlike SeriesValues. If any row fails, the values gathered so far
// are dropped and that row's failure is returned.
Result<std::vector<Value>> series_to_values(const ArrowArray& column, const ValueType& hint) {
  TRY_ASSIGN(const SeriesValues series, SeriesValues::of(column, hint));
  std::vector<Value> values;
  values.reserve(column.length);
  for (std::size_t row = 0; row < column.length; ++row) {
    TRY_ASSIGN(Value value, series.at(row));
    values.push_back(std::move(value));
  }
  return values;
}

}  // namespace velmoran
