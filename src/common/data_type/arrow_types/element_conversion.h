// The conversion of one element of an Arrow column into a Value, steered by the column's
// hint (the ValueType the server gave it), and the value type a column type stands for when
// there is no hint. A null element is None before any of these is asked.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/value.h"
#include "common/data_type/value_type.h"
#include "common/error/error_code.h"
#include "common/text/result.h"

namespace velmoran {

// Where a hint sends the elements of a column of type `id` that a hint steers (Int64, Float64,
// UInt64 and the strings): kept in their own kind (Own: Int64, Double, UInt64, String), made
// the time kind the hint names (Time), kept as Text, or converted otherwise (Other: VertexKey,
// the values read from JSON, or a failure; and every other column type). The conversions
// below and the cells shown straight from a column's buffers both follow it.
enum class HintRoute : std::uint8_t { Own, Time, Text, Other };
HintRoute hint_route(ArrowTypeId id, const ValueType& hint);
// The kind of the time value a Time route makes: Timestamp, DateTime, Date or Time.
ValueKind time_kind_of(const ValueType& hint);
// NaN and infinities convert to None.
inline bool double_is_none(double number) { return !std::isfinite(number); }

// A finite double truncated toward zero, saturating at the 64-bit bounds.
std::int64_t saturated_i64(double number);
// Timestamp, DateTime, Date and Time keep the number; any other hint gives Int64.
Value i64_any_value(std::int64_t number, const ValueType& hint);
// NaN and infinities give None; the time hints truncate toward zero, saturating at the
// 64-bit bounds; any other hint gives Double.
Value f64_any_value(double number, const ValueType& hint);
// Empty and Uint64 give UInt64, VertexKey a VertexKey; others fail with ValueTypeError.
Result<Value> u64_to_value(std::uint64_t number, const ValueType& hint);
// BigDecimal of the unscaled 128-bit value at `row` and the column's scale.
Value decimal_to_value(const ArrowArray& array, std::size_t row);
// What a hint makes of the elements of a binary column: a JSON document (Empty, Json), 16
// bytes of a Uuid, an inline Blob, a WKB Geometry, or a failure. The conversions, the cells
// shown straight from a column's buffers and their weighs all follow it.
enum class BinaryRoute : std::uint8_t { Json, Uuid, Blob, Geometry, Unsupported };
BinaryRoute binary_route(const ValueType& hint);

// Empty/Json: a JSON document; Uuid: 16 bytes; Blob: inline bytes; Geometry: WKB.
Result<Value> binary_to_value(std::string_view bytes, const ValueType& hint);
// Appends the cell text of the value binary_to_value(bytes, Geometry) gives, written straight
// from the well-known binary with no geometry made, or appends nothing and gives its failure.
Result<void> append_geometry_cell_text(std::string& out, std::string_view bytes);
// The inline Blob of `bytes`, which it shows as they are, repaired where they are not UTF-8.
Value blob_value(std::string_view bytes);
// Empty/String/Json: String; Text: Text; the graph elements, Vector, ArrayEdgeKey and Schema
// read from JSON.
Result<Value> string_to_value(std::string_view text, const ValueType& hint);
// The value of a text whose hint keeps it a text (hint_route Own or Text): a String, or a Text
// under Text, of its bytes, which it shows as they are.
Value text_value(std::string_view text, const ValueType& hint);

Result<ValueType> value_type_of_dtype(const ArrowType& type);
bool is_edge_struct(const ArrowType& type);
bool is_vertex_struct(const ArrowType& type);

// ValueTypeError for a hint that a conversion of `type` does not handle.
ErrorCode hint_not_supported(const ArrowType& type, const ValueType& hint);
// ValueTypeError "Not support pl type " and the type's name.
ErrorCode type_not_supported(const ArrowType& type);

}  // namespace velmoran
