/*
 * Turns one row of an Arrow struct column into a Value, guided by a type hint, and checks the
 * struct's field types by position before reading any field. extract_struct_column picks a reader
 * by the hint's kind. Edges reuse the edge-key reader and paths with properties reuse the path
 * reader. Vertices, edges and paths with properties decode their properties from a JSON byte cell.
 * A null struct, or a null in the leading key field, gives an empty Value, while a null in a later
 * required field fails with the field's name and row. least_struct_cell_text reads decimal bytes
 * without converting them, and the series functions read a range of list items as edge keys.
 */
#include "common/data_type/arrow_types/struct_conversion.h"

#include <string>
#include <string_view>
#include <utility>

#include "common/data_type/arrow_types/element_conversion.h"
#include "common/data_type/arrow_types/json_cells.h"
#include "common/data_type/big_decimal.h"
#include "common/error/error_into.h"
#include "common/error/frame_error.h"

namespace velmoran {
namespace {

using K = ValueTypeKind;

// Used whenever the field layout does not match what the hint needs; the message names the array's
// Arrow type and the hint's kind.
ErrorCode shape_error(const ArrowArray& array, const ValueType& hint) {
  return ErrorCode::ValueTypeError("Not support pl struct type " + arrow_type_name(*array.type) +
                                   " as " + std::string(value_type_kind_name(hint.kind())));
}

// Names the row as the file numbers it, whatever the reader left out before it: `numbered`
// is the array whose rows `array`'s are, `array` itself or a struct it is a field of.
ErrorCode null_field(const ArrowArray& array, std::size_t field, std::size_t row,
                     const ArrowArray& numbered) {
  return ErrorCode::ValueTransformError("field " + array.type->children[field].name + " of row " +
                                        std::to_string(numbered.node_row(row)) + " is null");
}

ErrorCode null_field(const ArrowArray& array, std::size_t field, std::size_t row) {
  // Numbers the row by the array itself, for callers whose row index already belongs to `array`,
  // such as decimals and path steps.
  return null_field(array, field, row, array);
}

// The struct has at least `count` fields and field i is of `ids[i]`.
bool fields_are(const ArrowArray& array, std::initializer_list<ArrowTypeId> ids) {
  // Fields past those in `ids` are allowed, and a non-struct array fails before any child is
  // indexed.
  if (array.type->id != ArrowTypeId::Struct || array.children.size() < ids.size()) return false;
  std::size_t i = 0;
  for (const ArrowTypeId id : ids) {
    if (array.children[i++].type->id != id) return false;
  }
  return true;
}

bool is_binary_field(const ArrowArray& array, std::size_t field) {
  // Checking the size first keeps a struct with fewer fields from being indexed past its end.
  return array.children.size() > field && is_arrow_binary(array.children[field].type->id);
}

// The edge key of `keys` at `row`, whose rows are those of `numbered`.
Result<std::optional<EdgeKey>> edge_key_at(const ArrowArray& keys, std::size_t row,
                                           const ArrowArray& numbered) {
  // For example, a struct of (UInt64, UInt64, Int64, Utf8) passes, since only the first three
  // fields are checked.
  if (!fields_are(keys, {ArrowTypeId::UInt64, ArrowTypeId::UInt64, ArrowTypeId::Int64})) {
    return fail(shape_error(keys, ValueType(K::EdgeKey)));
  }
  // A null struct or a null first field means no key rather than a failure, whereas a null second
  // or third field fails, naming the row as `numbered` counts it.
  if (keys.is_null(row) || keys.children[0].is_null(row)) return std::optional<EdgeKey>();
  if (keys.children[1].is_null(row)) return fail(null_field(keys, 1, row, numbered));
  if (keys.children[2].is_null(row)) return fail(null_field(keys, 2, row, numbered));
  return std::optional<EdgeKey>(EdgeKey{VertexKey{keys.children[0].value_at<std::uint64_t>(row)},
                                        VertexKey{keys.children[1].value_at<std::uint64_t>(row)},
                                        keys.children[2].value_at<std::int64_t>(row)});
}

// The properties of a graph element; a null element has none.
Result<std::vector<Value>> properties_at(const ArrowArray& binary, std::size_t row) {
  // A row past the properties array's length is treated like a null, with no properties, instead
  // of being read.
  if (row >= binary.length || binary.is_null(row)) return std::vector<Value>{};
  // A JSON decode failure propagates to the caller.
  return read_json_cell<std::vector<Value>>(binary.bytes_at(row), JsonForm::Bytes);
}

Result<Value> vertex_at(const ArrowArray& array, std::size_t row, const ValueType& hint) {
  // Field 0 must be UInt64 and field 1 a binary type holding the properties.
  if (!fields_are(array, {ArrowTypeId::UInt64}) || !is_binary_field(array, 1)) {
    return fail(shape_error(array, hint));
  }
  const ArrowArray& key = array.children[0];
  // A null key makes the whole vertex None, and its properties are then not read.
  if (key.is_null(row)) return Value();
  TRY_ASSIGN(std::vector<Value> properties, properties_at(array.children[1], row));
  return Value::make<ValueKind::Vertex>(
      Vertex{VertexKey{key.value_at<std::uint64_t>(row)}, std::move(properties)});
}

Result<Value> edge_at(const ArrowArray& array, std::size_t row, const ValueType& hint) {
  if (!fields_are(array, {ArrowTypeId::Struct}) || !is_binary_field(array, 1)) {
    return fail(shape_error(array, hint));
  }
  // The key struct's rows are numbered through the edge struct, so a null-field error names the
  // edge's row.
  TRY_ASSIGN(const std::optional<EdgeKey> key, edge_key_at(array.children[0], row, array));
  // A missing key makes the edge None before its properties are decoded.
  if (!key) return Value();
  TRY_ASSIGN(std::vector<Value> properties, properties_at(array.children[1], row));
  return Value::make<ValueKind::Edge>(Edge{*key, std::move(properties)});
}

Result<Value> path_with_property_at(const ArrowArray& array, std::size_t row,
                                    const ValueType& hint) {
  if (!fields_are(array, {ArrowTypeId::Struct}) || !is_binary_field(array, 1)) {
    return fail(shape_error(array, hint));
  }
  // Field 0 goes through the same checks as a Path hint, and a path without a start vertex makes
  // the whole value None.
  TRY_ASSIGN(std::optional<Path> path, sub_paths_from_list_array(array.children[0], row));
  if (!path) return Value();
  TRY_ASSIGN(std::vector<Value> properties, properties_at(array.children[1], row));
  return Value::make<ValueKind::PathWithProperty>(
      PathWithProperty{std::move(*path), std::move(properties)});
}

// The two's-complement bytes and the scale of a decimal struct's row.
struct DecimalParts {
  std::string_view bytes;
  std::int64_t scale = 0;
};

Result<DecimalParts> decimal_parts(const ArrowArray& array, std::size_t row,
                                   const ValueType& hint) {
  // is_binary_field runs first, so field 0 exists before the second check reads its type id.
  // Because fields_are then compares field 0 with its own id, that check in effect only requires a
  // struct whose field 1 is Int64.
  if (!is_binary_field(array, 0) ||
      !fields_are(array, {array.children[0].type->id, ArrowTypeId::Int64})) {
    return fail(shape_error(array, hint));
  }
  // Unlike graph elements, a null digits or scale field fails instead of giving None.
  if (array.children[0].is_null(row)) return fail(null_field(array, 0, row));
  if (array.children[1].is_null(row)) return fail(null_field(array, 1, row));
  return DecimalParts{array.children[0].bytes_at(row),
                      array.children[1].value_at<std::int64_t>(row)};
}

// A decimal whose digits would pass a row is refused for the memory they would take.
Result<Value> big_decimal_at(const ArrowArray& array, std::size_t row, const ValueType& hint) {
  // Both a layout error and a byte-conversion refusal propagate unchanged.
  TRY_ASSIGN(const DecimalParts parts, decimal_parts(array, row, hint));
  TRY_ASSIGN(BigDecimal decimal, big_decimal_from_twos_complement(parts.bytes, parts.scale));
  return Value::make<ValueKind::BigDecimal>(BigDecimalValue{std::move(decimal)});
}

ErrorCode series_type_error(std::string_view expected, const ArrowType& found) {
  // The error is built as a frame schema mismatch and then mapped to an ErrorCode, unlike the
  // ValueTypeError that shape_error gives.
  return error_code_from_frame_error(FrameError::SchemaMismatch("invalid series dtype: expected `" +
                                                                std::string(expected) + "`, got `" +
                                                                arrow_type_name(found) + "`"));
}

}  // namespace

Result<std::optional<EdgeKey>> edge_key_from_struct_array(const ArrowArray& array,
                                                          std::size_t row) {
  // The struct is read on its own here, so its own rows number any null-field error.
  return edge_key_at(array, row, array);
}

Result<std::optional<Path>> sub_paths_from_list_array(const ArrowArray& array, std::size_t row) {
  // Field 0 is the start vertex as UInt64, and field 1 a list whose items are the steps.
  if (!fields_are(array, {ArrowTypeId::UInt64}) || array.children.size() < 2 ||
      !is_arrow_list(array.children[1].type->id)) {
    return fail(shape_error(array, ValueType(K::Path)));
  }
  // A null struct or start vertex gives no path, not an error.
  if (array.is_null(row) || array.children[0].is_null(row)) return std::optional<Path>();
  Path path{VertexKey{array.children[0].value_at<std::uint64_t>(row)}, {}};
  const ArrowArray& list = array.children[1];
  const ArrowArray& steps = list.children[0];
  // A row beyond the list's length, or a list with no offsets, gives the start vertex alone,
  // before the step layout is checked.
  if (list.length <= row || list.offsets.empty()) return std::optional<Path>(std::move(path));
  // Each step has two UInt64 vertex ids and an Int64 forming its edge key, then a UInt64 for the
  // vertex it reaches.
  if (!fields_are(steps, {ArrowTypeId::UInt64, ArrowTypeId::UInt64, ArrowTypeId::Int64,
                          ArrowTypeId::UInt64})) {
    return fail(shape_error(steps, ValueType(K::Path)));
  }
  // The loop treats this as the half-open range [begin, end) of step indices that belong to this
  // row.
  const auto [begin, end] = list.items_at(row);
  for (std::size_t i = begin; i < end; ++i) {
    for (std::size_t field = 0; field < 4; ++field) {
      // Any null step field fails the whole path, naming the step's index in the step array rather
      // than the outer row.
      if (steps.children[field].is_null(i)) return fail(null_field(steps, field, i));
    }
    path.sub_paths.push_back(
        SubPath{EdgeKey{VertexKey{steps.children[0].value_at<std::uint64_t>(i)},
                        VertexKey{steps.children[1].value_at<std::uint64_t>(i)},
                        steps.children[2].value_at<std::int64_t>(i)},
                VertexKey{steps.children[3].value_at<std::uint64_t>(i)}});
  }
  return std::optional<Path>(std::move(path));
}

Result<Value> extract_struct_column(const ArrowArray& array, std::size_t row,
                                    const ValueType& hint) {
  // A null row is None before the hint is looked at, so even an unsupported hint does not fail on
  // it.
  if (array.is_null(row)) return Value();
  switch (hint.kind()) {
    case K::EdgeKey: {
      TRY_ASSIGN(const std::optional<EdgeKey> key, edge_key_from_struct_array(array, row));
      // A key without a source vertex becomes None here rather than an EdgeKey value.
      if (!key) return Value();
      return Value::make<ValueKind::EdgeKey>(*key);
    }
    case K::Vertex:
      return vertex_at(array, row, hint);
    case K::Edge:
      return edge_at(array, row, hint);
    case K::Path: {
      TRY_ASSIGN(std::optional<Path> path, sub_paths_from_list_array(array, row));
      if (!path) return Value();
      return Value::make<ValueKind::Path>(std::move(*path));
    }
    case K::PathWithProperty:
      return path_with_property_at(array, row, hint);
    case K::BigDecimal:
      return big_decimal_at(array, row, hint);
    default:
      // Every kind not listed above fails for struct columns.
      return fail(hint_not_supported(*array.type, hint));
  }
}

LeastCellText least_struct_cell_text(const ArrowArray& array, std::size_t row,
                                     const ValueType& hint) {
  // Only BigDecimal weighs anything. Any other hint, or a decimal whose fields are missing,
  // mistyped or null, gives a default LeastCellText.
  if (hint.kind() != K::BigDecimal) return {};
  // decimal_parts only checks the layout and reads the fields, so the bytes are weighed here
  // without being converted.
  const Result<DecimalParts> parts = decimal_parts(array, row, hint);
  if (!parts.ok()) return {};
  // Bytes the conversion refuses fail where they convert, so that the column's failure comes in
  // its turn, before a later column's, rather than as the row's refusal.
  return {least_twos_complement_digits(parts->bytes),
          twos_complement_refusal(parts->bytes).has_value()};
}

Result<std::vector<std::optional<EdgeKey>>> edge_keys_from_series(const ArrowArray& items,
                                                                  std::size_t begin,
                                                                  std::size_t end) {
  // Mismatches here name the expected and found dtype through series_type_error, not shape_error.
  if (items.type->id != ArrowTypeId::Struct || items.children.size() < 3) {
    return fail(series_type_error("Struct", *items.type));
  }
  constexpr ArrowTypeId kFields[] = {ArrowTypeId::UInt64, ArrowTypeId::UInt64, ArrowTypeId::Int64};
  for (std::size_t field = 0; field < 3; ++field) {
    // For example, an Int32 first field fails as expected `UInt64` and names the Int32 type as
    // found.
    if (items.children[field].type->id != kFields[field]) {
      return fail(
          series_type_error(arrow_type_id_name(kFields[field]), *items.children[field].type));
    }
  }
  std::vector<std::optional<EdgeKey>> keys;
  // One key is produced per item in [begin, end), so the vector holds end - begin entries.
  keys.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    // Unlike edge_key_at, a null in any of the three fields gives no key here rather than an
    // error.
    const bool complete = !items.children[0].is_null(i) && !items.children[1].is_null(i) &&
                          !items.children[2].is_null(i);
    if (!complete) {
      keys.emplace_back();
      continue;
    }
    keys.emplace_back(EdgeKey{VertexKey{items.children[0].value_at<std::uint64_t>(i)},
                              VertexKey{items.children[1].value_at<std::uint64_t>(i)},
                              items.children[2].value_at<std::int64_t>(i)});
  }
  return keys;
}

Result<std::vector<Value>> edge_key_list_to_values(const ArrowArray& items, std::size_t begin,
                                                   std::size_t end) {
  // A Null-typed item array yields an empty result whatever the range.
  if (items.type->id == ArrowTypeId::Null) return std::vector<Value>{};
  TRY_ASSIGN(const std::vector<std::optional<EdgeKey>> keys,
             edge_keys_from_series(items, begin, end));
  std::vector<Value> values;
  values.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The index in the message counts from 0 within the range: with begin 10, the item at 12 is
    // reported as edge key 2.
    if (!keys[i]) {
      return fail(
          ErrorCode::ValueTransformError("edge key " + std::to_string(i) + " has a null field"));
    }
    values.push_back(Value::make<ValueKind::EdgeKey>(*keys[i]));
  }
  return values;
}

}  // namespace velmoran
