/*
 * Turns single Arrow elements into Values according to their column's type id and a value-type
 * hint, and decides the routes shared with the direct cell writer. hint_route covers Int64,
 * Float64, UInt64 and strings, and binary_route covers binary. ColumnCells uses the same two
 * functions, so its direct forms stay in step with what these conversions produce. Bad contents
 * fail with ValueTransformError, and a type–hint pair that is not handled fails with
 * ValueTypeError. value_type_of_dtype works in the other direction, deriving a hint from an Arrow
 * type and recursing into list children.
 */
#include "common/data_type/arrow_types/element_conversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "common/data_type/arrow_types/json_cells.h"
#include "common/data_type/big_decimal.h"
#include "common/data_type/blob_value.h"
#include "common/data_type/geometry.h"
#include "common/data_type/graph_element.h"
#include "common/data_type/json_value.h"
#include "common/data_type/uuid_value.h"
#include "common/data_type/wkb_reader.h"
#include "common/text/text_excerpt.h"

namespace velmoran {
namespace {

using K = ValueTypeKind;

// Any kind other than the first three gives Time, which matches time_kind_of's default.
Value time_value(ValueKind kind, std::int64_t number) {
  switch (kind) {
    case ValueKind::Timestamp:
      return Value::make<ValueKind::Timestamp>(number);
    case ValueKind::DateTime:
      return Value::make<ValueKind::DateTime>(number);
    case ValueKind::Date:
      return Value::make<ValueKind::Date>(number);
    default:
      return Value::make<ValueKind::Time>(number);
  }
}

// "[0, 1, 255]": the bytes listed whole up to kListedBytes, a few KiB of text, else the first
// of them and a mark, so that a failure stays small whatever the cell holds.
std::string byte_list_text(std::string_view bytes) {
  const std::size_t listed = std::min(bytes.size(), kListedBytes);
  std::string text = "[";
  for (std::size_t i = 0; i < listed; ++i) {
    if (i > 0) text += ", ";
    // The cast makes byte 0xff print as 255, not as a negative char.
    text += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  if (listed < bytes.size()) text += kListCutMark;
  return text + "]";
}

// The length found is told exactly, however many of the bytes are listed.
Result<Value> uuid_from_bytes(std::string_view bytes) {
  Uuid uuid;
  // A cell of 15 bytes fails with "found 15", while only up to kListedBytes of its bytes are
  // listed.
  if (bytes.size() != uuid.bytes.size()) {
    return fail(ErrorCode::ValueTransformError(
        "Cannot transform bytes " + byte_list_text(bytes) +
        " to Uuid: invalid length: expected 16 bytes, found " + std::to_string(bytes.size())));
  }
  for (std::size_t i = 0; i < bytes.size(); ++i)
    uuid.bytes[i] = static_cast<std::uint8_t>(bytes[i]);
  return Value::make<ValueKind::Uuid>(UuidValue{uuid});
}

std::span<const std::uint8_t> as_bytes(std::string_view bytes) {
  // A view over the same bytes; nothing is copied, so the view lives no longer than `bytes`.
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A binary cell may hold any bytes, so its strings are checked as it is read.
Result<Value> json_document(std::string_view bytes) {
  JsonResult<JsonValue> document = parse_json_text(bytes, JsonForm::Bytes);
  if (!document.ok())
    return fail(ErrorCode::ValueTransformError(json_error_display(document.error())));
  return Value::make<ValueKind::Json>(std::move(document).value());
}

// Keeps the reader's message but sets the code. Both geometry_from_wkb and
// append_geometry_cell_text use it, so the value route and the direct route fail with the same
// error.
ErrorCode geometry_failure(const ErrorCode& read) {
  return ErrorCode::ValueTransformError(read.message());
}

Result<Value> geometry_from_wkb(std::string_view bytes) {
  Result<Geometry> geometry = read_wkb(as_bytes(bytes));
  if (!geometry.ok()) return fail(geometry_failure(geometry.error()));
  return Value::make<ValueKind::Geometry>(GeometryValue{std::move(geometry).value()});
}

// A failed read passes its error through unchanged.
template <ValueKind Kind, typename T>
Result<Value> boxed(Result<T> read) {
  if (!read.ok()) return fail(std::move(read).error());
  return Value::make<Kind>(std::move(read).value());
}

// The text must be a JSON array of edge keys; each key becomes its own EdgeKey value inside a
// Vector.
Result<Value> edge_key_vector(std::string_view text) {
  TRY_ASSIGN(std::vector<EdgeKey> keys, read_json_cell<std::vector<EdgeKey>>(text, JsonForm::Text));
  std::vector<Value> values;
  values.reserve(keys.size());
  for (EdgeKey& key : keys) values.push_back(Value::make<ValueKind::EdgeKey>(key));
  return Value::make<ValueKind::Vector>(std::move(values));
}

bool has_first_field(const ArrowType& type, std::size_t field_count, std::string_view name) {
  // The size is checked before children[0] is read, and every caller passes a count above zero.
  return type.id == ArrowTypeId::Struct && type.children.size() == field_count &&
         type.children[0].name == name;
}

}  // namespace

ErrorCode hint_not_supported(const ArrowType& type, const ValueType& hint) {
  return ErrorCode::ValueTypeError("Not support value type " +
                                   std::string(value_type_kind_name(hint.kind())) +
                                   " for pl type " + arrow_type_name(type));
}

ErrorCode type_not_supported(const ArrowType& type) {
  return ErrorCode::ValueTypeError("Not support pl type " + arrow_type_name(type));
}

// For example, Int64 under Date gives Time, and under String gives Own. UInt64 gives Own only
// under no hint or Uint64. A string under Json gives Own, so it stays a String value and is not
// parsed.
HintRoute hint_route(ArrowTypeId id, const ValueType& hint) {
  const K kind = hint.kind();
  switch (id) {
    case ArrowTypeId::Int64:
    case ArrowTypeId::Float64: {
      const bool time =
          kind == K::Timestamp || kind == K::DateTime || kind == K::Date || kind == K::Time;
      return time ? HintRoute::Time : HintRoute::Own;
    }
    case ArrowTypeId::UInt64:
      return kind == K::Empty || kind == K::Uint64 ? HintRoute::Own : HintRoute::Other;
    case ArrowTypeId::Utf8:
    case ArrowTypeId::LargeUtf8:
    case ArrowTypeId::Utf8View:
      if (kind == K::Text) return HintRoute::Text;
      return kind == K::Empty || kind == K::String || kind == K::Json ? HintRoute::Own
                                                                      : HintRoute::Other;
    default:
      return HintRoute::Other;
  }
}

// Only the four time kinds are distinguished; every other hint falls to Time. Callers read the
// result only after hint_route has chosen Time.
ValueKind time_kind_of(const ValueType& hint) {
  switch (hint.kind()) {
    case K::Timestamp:
      return ValueKind::Timestamp;
    case K::DateTime:
      return ValueKind::DateTime;
    case K::Date:
      return ValueKind::Date;
    default:
      return ValueKind::Time;
  }
}

// The bounds are explicit: converting a double outside the range of int64 is undefined.
std::int64_t saturated_i64(double number) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // 2^63 is exactly representable, but the int64 maximum is not, since it rounds up to 2^63.
  // Comparing with >= therefore catches every double above the range, and within it the cast
  // truncates toward zero, so -1.9 gives -1.
  if (number >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (number < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(number);
}

Value i64_any_value(std::int64_t number, const ValueType& hint) {
  if (hint_route(ArrowTypeId::Int64, hint) == HintRoute::Time) {
    return time_value(time_kind_of(hint), number);
  }
  return Value::make<ValueKind::Int64>(number);
}

Value f64_any_value(double number, const ValueType& hint) {
  // Tested before the route, so such a number is None under a time hint as well.
  if (double_is_none(number)) return Value();
  if (hint_route(ArrowTypeId::Float64, hint) == HintRoute::Time) {
    return time_value(time_kind_of(hint), saturated_i64(number));
  }
  return Value::make<ValueKind::Double>(number);
}

Result<Value> u64_to_value(std::uint64_t number, const ValueType& hint) {
  if (hint_route(ArrowTypeId::UInt64, hint) == HintRoute::Own) {
    return Value::make<ValueKind::UInt64>(number);
  }
  // A VertexKey hint wraps the number unchanged. Any other hint fails with an error naming UInt64.
  if (hint.kind() == K::VertexKey) return Value::make<ValueKind::VertexKey>(VertexKey{number});
  ArrowType type;
  type.id = ArrowTypeId::UInt64;
  return fail(hint_not_supported(type, hint));
}

Value decimal_to_value(const ArrowArray& array, std::size_t row) {
  // Each 128-bit element occupies two 64-bit words, low at 2·row and high at 2·row+1. The high
  // word is signed, so high −1 with low 2^64−1 gives −2^64 + 2^64 − 1 = −1. The scale comes from
  // the column type.
  const auto low = array.value_at<std::uint64_t>(row * 2);
  const auto high = static_cast<std::int64_t>(array.value_at<std::uint64_t>(row * 2 + 1));
  boost::multiprecision::cpp_int unscaled = high;
  unscaled <<= 64;
  unscaled += low;
  return Value::make<ValueKind::BigDecimal>(
      BigDecimalValue{BigDecimal{std::move(unscaled), array.type->scale}});
}

BinaryRoute binary_route(const ValueType& hint) {
  switch (hint.kind()) {
    // No hint and Json both read the bytes as a JSON document.
    case K::Empty:
    case K::Json:
      return BinaryRoute::Json;
    case K::Uuid:
      return BinaryRoute::Uuid;
    case K::Blob:
      return BinaryRoute::Blob;
    case K::Geometry:
      return BinaryRoute::Geometry;
    default:
      return BinaryRoute::Unsupported;
  }
}

Result<Value> binary_to_value(std::string_view bytes, const ValueType& hint) {
  switch (binary_route(hint)) {
    case BinaryRoute::Json:
      return json_document(bytes);
    case BinaryRoute::Uuid:
      return uuid_from_bytes(bytes);
    case BinaryRoute::Blob:
      return blob_value(bytes);
    case BinaryRoute::Geometry:
      return geometry_from_wkb(bytes);
    case BinaryRoute::Unsupported:
      break;
  }
  // Whichever binary id the column has, the error names Binary.
  ArrowType type;
  type.id = ArrowTypeId::Binary;
  return fail(hint_not_supported(type, hint));
}

Result<void> append_geometry_cell_text(std::string& out, std::string_view bytes) {
  // Writes GeoJSON while the well-known binary is read, with no Geometry value in between.
  Result<void> written = append_wkb_geojson(out, as_bytes(bytes));
  if (!written.ok()) return fail(geometry_failure(written.error()));
  return {};
}

Value blob_value(std::string_view bytes) {
  // The bytes are copied into an inline blob, so the value does not depend on the column.
  return Value::make<ValueKind::Blob>(
      BlobValue{InlineBlobValue{std::vector<std::uint8_t>(bytes.begin(), bytes.end())}});
}

Value text_value(std::string_view text, const ValueType& hint) {
  // Text only under a Text hint. No hint, String and Json give a String holding the same bytes.
  if (hint_route(ArrowTypeId::Utf8, hint) == HintRoute::Text) {
    return Value::make<ValueKind::Text>(std::string(text));
  }
  return Value::make<ValueKind::String>(std::string(text));
}

Result<Value> string_to_value(std::string_view text, const ValueType& hint) {
  const HintRoute route = hint_route(ArrowTypeId::Utf8, hint);
  // Hints other than the plain ones parse the text as JSON of the hinted shape. Under Schema the
  // parsed Value itself is returned, without a wrapping kind.
  if (route == HintRoute::Own || route == HintRoute::Text) return text_value(text, hint);
  switch (hint.kind()) {
    case K::Vector:
      return boxed<ValueKind::Vector>(read_json_cell<std::vector<Value>>(text, JsonForm::Text));
    case K::Vertex:
      return boxed<ValueKind::Vertex>(read_json_cell<Vertex>(text, JsonForm::Text));
    case K::Edge:
      return boxed<ValueKind::Edge>(read_json_cell<Edge>(text, JsonForm::Text));
    case K::Path:
      return boxed<ValueKind::Path>(read_json_cell<Path>(text, JsonForm::Text));
    case K::PathWithProperty:
      return boxed<ValueKind::PathWithProperty>(
          read_json_cell<PathWithProperty>(text, JsonForm::Text));
    case K::ArrayEdgeKey:
      return edge_key_vector(text);
    case K::Schema:
      return read_json_cell<Value>(text, JsonForm::Text);
    default: {
      ArrowType type;
      type.id = ArrowTypeId::Utf8;
      return fail(hint_not_supported(type, hint));
    }
  }
}

bool is_edge_struct(const ArrowType& type) { return has_first_field(type, 2, "_edge_key"); }
bool is_vertex_struct(const ArrowType& type) { return has_first_field(type, 2, "_vertex_key"); }

// Recursion follows the type tree, whose depth the reader bounds.
Result<ValueType> value_type_of_dtype(const ArrowType& type) {
  switch (type.id) {
    case ArrowTypeId::Boolean:
      return ValueType(K::Boolean);
    case ArrowTypeId::UInt8:
      return ValueType(K::Byte);
    case ArrowTypeId::UInt32:
      return ValueType(K::Uint32);
    case ArrowTypeId::UInt64:
      return ValueType(K::Uint64);
    case ArrowTypeId::Int8:
      return ValueType(K::Int8);
    case ArrowTypeId::Int16:
      return ValueType(K::Int16);
    case ArrowTypeId::Int32:
      return ValueType(K::Int32);
    case ArrowTypeId::Int64:
      return ValueType(K::Int64);
    case ArrowTypeId::Float32:
      return ValueType(K::Float);
    case ArrowTypeId::Float64:
      return ValueType(K::Double);
    case ArrowTypeId::Utf8:
    case ArrowTypeId::LargeUtf8:
    case ArrowTypeId::Utf8View:
      return ValueType(K::String);
    case ArrowTypeId::Binary:
    case ArrowTypeId::LargeBinary:
    case ArrowTypeId::BinaryView:
    case ArrowTypeId::Null:
      return ValueType(K::Empty);
    case ArrowTypeId::Date32:
      return ValueType(K::Date);
    case ArrowTypeId::Timestamp:
      return ValueType(K::DateTime);
    case ArrowTypeId::Time32:
    case ArrowTypeId::Time64:
      return ValueType(K::Time);
    case ArrowTypeId::List:
    case ArrowTypeId::LargeList:
    case ArrowTypeId::FixedSizeList: {
      TRY_ASSIGN(ValueType element, value_type_of_dtype(type.children[0].type));
      return ValueType::vector(std::move(element));
    }
    case ArrowTypeId::Struct:
      if (has_first_field(type, 3, "src_vertex_key")) return ValueType(K::EdgeKey);
      if (has_first_field(type, 2, "source_vertex_id")) return ValueType(K::Path);
      if (is_edge_struct(type)) return ValueType(K::Edge);
      if (is_vertex_struct(type)) return ValueType(K::Vertex);
      return fail(ErrorCode::ValueTypeError("Not support pl struct type " + arrow_type_name(type)));
    default:
      return fail(type_not_supported(type));
  }
}

}  // namespace velmoran
