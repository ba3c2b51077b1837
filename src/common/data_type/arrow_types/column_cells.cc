/*
 * Picks, once per column, how each cell's text is made, then writes cells row by row. of() reads a
 * form from the Arrow type id and the hint through hint_route and binary_route. A column with no
 * form falls back to a SeriesValues that converts one element per call. The inline append sends
 * forms below Json to append_direct, which formats from the buffers and cannot fail, and the rest
 * to append_value, which may fail. The Form order therefore decides both the route and whether a
 * cell is weighed, and the column must outlive the ColumnCells, which keeps only a pointer to it.
 */
#include "common/data_type/arrow_types/column_cells.h"

#include <optional>
#include <utility>

#include "common/data_type/arrow_types/cell_weigh.h"
#include "common/data_type/arrow_types/column_conversion.h"
#include "common/data_type/arrow_types/element_conversion.h"
#include "common/data_type/arrow_types/json_cells.h"
#include "common/data_type/arrow_types/list_conversion.h"
#include "common/data_type/value_cell.h"
#include "common/data_type/value_text.h"
#include "common/text/float_text.h"
#include "common/text/integer_text.h"
#include "common/text/row_text_bound.h"
#include "common/text/utf8.h"

namespace velmoran {
namespace {

using Id = ArrowTypeId;

}  // namespace

// The route is taken once so the Int64, Float64, UInt64 and string cases agree with the element
// conversions. For example, Int64 under a Date hint gives Int64Time, and under String it gives
// Int64. UInt64 under VertexKey gives none, as does Utf8 under Vector, so those convert per
// element. Ids not listed, such as Decimal128 and Struct, also give none.
std::optional<ColumnCells::Form> ColumnCells::direct_form(ArrowTypeId id, const ValueType& hint) {
  const HintRoute route = hint_route(id, hint);
  const bool time = route == HintRoute::Time;
  switch (id) {
    case Id::Null:
      return Form::Null;
    case Id::Boolean:
      return Form::Boolean;
    case Id::UInt8:
      return Form::UInt8;
    case Id::UInt16:
      return Form::UInt16;
    case Id::UInt32:
      return Form::UInt32;
    case Id::UInt64:
      // Only no hint or a Uint64 hint prints the raw number; VertexKey and unsupported hints go
      // through values, where they are wrapped or fail.
      return route == HintRoute::Own ? std::optional(Form::UInt64) : std::nullopt;
    case Id::Int32:
      return Form::Int32;
    case Id::Int64:
      return time ? Form::Int64Time : Form::Int64;
    case Id::Float32:
      return Form::Float32;
    case Id::Float64:
      return time ? Form::Float64Time : Form::Float64;
    case Id::Utf8:
    case Id::LargeUtf8:
    case Id::Utf8View:
      // String and Text show the same text.
      return route == HintRoute::Own || route == HintRoute::Text ? std::optional(Form::Bytes)
                                                                 : std::nullopt;
    case Id::Binary:
    case Id::LargeBinary:
    case Id::BinaryView:
      // A Uuid or unsupported hint gives none, so such a column converts each element. No hint
      // behaves as Json, because binary_route maps Empty to Json.
      return binary_form(hint);
    case Id::List:
    case Id::LargeList:
      // A list is direct whatever its hint; hint_ travels to append_list_cell_text for its items.
      return Form::List;
    default:
      return std::nullopt;
  }
}

std::optional<ColumnCells::Form> ColumnCells::binary_form(const ValueType& hint) {
  switch (binary_route(hint)) {
    case BinaryRoute::Json:
      return Form::Json;
    case BinaryRoute::Blob:
      return Form::Blob;
    case BinaryRoute::Geometry:
      return Form::Geometry;
    default:
      return std::nullopt;
  }
}

// Fails only through SeriesValues::of, that is, for an id with no element conversion, such as
// Int8. The hint is kept in both branches for list items and for least_cell_text.
Result<ColumnCells> ColumnCells::of(const ArrowArray& column, const ValueType& hint) {
  const std::optional<Form> form = direct_form(column.type->id, hint);
  if (!form) {
    TRY_ASSIGN(SeriesValues values, SeriesValues::of(column, hint));
    ColumnCells cells(column, Form::Values);
    cells.values_.emplace(std::move(values));
    cells.hint_ = hint;
    return cells;
  }
  ColumnCells cells(column, *form);
  // time_kind_ is set for every direct form but read only by Int64Time and Float64Time.
  cells.time_kind_ = time_kind_of(hint);
  cells.hint_ = hint;
  return cells;
}

// Reached only for Json, Geometry, List and Values. A null row prints None's text before any form
// is considered, so the readers below never see a null slot.
Result<void> ColumnCells::append_value(std::string& out, std::size_t row,
                                       const SchemaLabels& labels) const {
  const ArrowArray& c = *column_;
  if (c.is_null(row)) {
    append_value_cell_text(out, Value(), labels);
    return {};
  }
  switch (form_) {
    case Form::Json:
      return append_json_cell_text(out, c.bytes_at(row));
    case Form::Geometry:
      return append_geometry_cell_text(out, c.bytes_at(row));
    case Form::List:
      return append_list_cell_text(out, c, row, hint_, labels);
    // Only Values arrives here, the one form for which of() fills values_.
    default: {
      TRY_ASSIGN(const Value value, values_->at(row));
      append_value_cell_text(out, value, labels);
      return {};
    }
  }
}

// A null row is refused where the None text exceeds the room. Otherwise the cell is refused only
// when its least text exceeds the room and its conversion cannot fail. A cell that may fail is let
// through, so it reports its failure rather than a refusal. For example, with room 0, a valid
// point is refused early while a truncated point is not.
bool ColumnCells::weighed_past(std::size_t row, std::size_t room) const {
  if (column_->is_null(row)) return kNullDisplay.size() > room;
  const LeastCellText least = least_cell_text(*column_, row, hint_);
  return least.bytes > room && !least.may_fail;
}

bool ColumnCells::may_fail(std::size_t row) const {
  // Relies on the enum order: every form before Json is written from buffers and cannot fail.
  if (form_ < Form::Json || column_->is_null(row)) return false;
  return least_cell_text(*column_, row, hint_).may_fail;
}

void ColumnCells::append_direct(std::string& out, std::size_t row,
                                const SchemaLabels& labels) const {
  // None is rare among the direct forms, so its text comes from the value route itself.
  if (is_none(row)) return append_value_cell_text(out, Value(), labels);
  // Reached only for forms before Json, and only for rows that are not None.
  append_from_buffer(out, row);
}

// Null elements, the elements of a Null column and non-finite doubles convert to None.
bool ColumnCells::is_none(std::size_t row) const {
  const ArrowArray& c = *column_;
  // Every row of a Null column is None, whatever its validity.
  if (c.is_null(row) || form_ == Form::Null) return true;
  const bool is_double = form_ == Form::Float64 || form_ == Form::Float64Time;
  // This matches f64_any_value, which gives None for such doubles under any hint. Float32 is not
  // checked, because its conversion makes a Float without that test.
  return is_double && double_is_none(c.value_at<double>(row));
}

void ColumnCells::append_from_buffer(std::string& out, std::size_t row) const {
  const ArrowArray& c = *column_;
  switch (form_) {
    case Form::Null:
    case Form::Json:
    case Form::Geometry:
    case Form::List:
    case Form::Values:
      // Null rows are all caught by is_none, and the other four forms never reach append_direct.
      return;  // written by append_value
    case Form::Boolean:
      out.append(c.bool_at(row) ? "true" : "false");
      return;
    case Form::UInt8:
      return append_integer(out, c.value_at<std::uint8_t>(row));
    case Form::UInt16:
      return append_integer(out, c.value_at<std::uint16_t>(row));
    case Form::UInt32:
      return append_integer(out, c.value_at<std::uint32_t>(row));
    case Form::UInt64:
      return append_integer(out, c.value_at<std::uint64_t>(row));
    case Form::Int32:
      return append_integer(out, c.value_at<std::int32_t>(row));
    case Form::Int64:
      return append_integer(out, c.value_at<std::int64_t>(row));
    case Form::Int64Time:
      return append_display_time(out, time_kind_, c.value_at<std::int64_t>(row));
    case Form::Float32:
      return append_float_display(out, c.value_at<float>(row));
    case Form::Float64:
      return append_float_display(out, c.value_at<double>(row));
    case Form::Float64Time:
      // This saturates like f64_any_value, so 1e19 prints as the time of the int64 maximum, just
      // as its value would.
      return append_display_time(out, time_kind_, saturated_i64(c.value_at<double>(row)));
    case Form::Bytes:
      // Reached for strings under no hint, String, Json or Text; each of these makes a String or
      // Text value holding the same bytes.
      append_cell_text(out, c.bytes_at(row));
      return;
    case Form::Blob:
      // Inline bytes show as text, repaired where they are not UTF-8.
      append_growing_cell_text(out, c.bytes_at(row), append_utf8_lossy);
      return;
  }
}

}  // namespace velmoran
